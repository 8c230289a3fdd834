#include "app/stages.h"

namespace tolvanek {

void enterBandPass(Session&) {}

}  // namespace tolvanek
