#include "app/stages.h"

namespace tolvanek {

void showLowHighPassResults(Session&) {}
void showBandPassResults(Session&) {}
void showNotchResults(Session&) {}

}  // namespace tolvanek
