#include "app/stages.h"

namespace tolvanek {

void enterSingleCutoff(Session&) {}

}  // namespace tolvanek
