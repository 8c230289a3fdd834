// The result screen of a design pass: the schematic of the chosen filter and the panel of its
// component values. Each reads only the design state and does nothing once abortFlag is "TRUE".
#pragma once

#include "program/session.h"

namespace tolvanek {

void drawSchematic(Session& session);
void showLowHighPassResults(Session& session);
void showBandPassResults(Session& session);
void showNotchResults(Session& session);

}  // namespace tolvanek
