// The component values of a design pass: the stages between the entry screens and the result
// screen. Each reads the cutoffs and tolerance from the design state and stores capacitors,
// resistor targets and standard resistors there; each does nothing once abortFlag is "TRUE".
#pragma once

#include "program/session.h"

namespace tolvanek {

void computeLowHighPass(Session& session);
void computeBandPass(Session& session);
void computeNotch(Session& session);

}  // namespace tolvanek
