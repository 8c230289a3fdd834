// The entry screens of a design pass (src/app/). Each reads and writes only the design state;
// the driver calls them, then the design stages (design/design_stages.h) and the result
// screens (result/result_screens.h). Every stage after the entry does nothing once abortFlag
// is "TRUE".
#pragma once

#include "program/session.h"

namespace tolvanek {

void enterSingleCutoff(Session& session);
void enterBandPass(Session& session);

}  // namespace tolvanek
