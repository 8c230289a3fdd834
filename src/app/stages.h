// The stages of a design pass, in the order the driver calls them. Each reads and writes
// only the design state; every stage after the entry does nothing once abortFlag is "TRUE".
#pragma once

#include "app/session.h"

namespace tolvanek {

// Entry screens (src/app/).
void enterSingleCutoff(Session& session);
void enterBandPass(Session& session);

// Component values (src/design/).
void computeLowHighPass(Session& session);
void computeBandPass(Session& session);
void computeNotch(Session& session);

// Result screen (src/result/).
void drawSchematic(Session& session);
void showLowHighPassResults(Session& session);
void showBandPassResults(Session& session);
void showNotchResults(Session& session);

}  // namespace tolvanek
