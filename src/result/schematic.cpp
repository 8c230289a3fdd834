#include "app/stages.h"

namespace tolvanek {

void drawSchematic(Session&) {}

}  // namespace tolvanek
