#include "console/console.h"

namespace tolvanek {

void Console::plotPoint(int, int) {}
void Console::drawBox(int, int, int, int) {}
void Console::floodFill(int, int, int, int) {}
void Console::drawDot(int, int, int) {}
void Console::runDraw(std::string_view) {}

}  // namespace tolvanek
