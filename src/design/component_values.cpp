#include "app/stages.h"

namespace tolvanek {

void computeLowHighPass(Session&) {}
void computeBandPass(Session&) {}
void computeNotch(Session&) {}

}  // namespace tolvanek
