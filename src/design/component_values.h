// Component values of a design: the capacitor ladder, the resistor targets, the choice of the
// resistor table. computeLowHighPass, computeBandPass and computeNotch (app/stages.h) use them.
#pragma once

#include "design/resistor_tables.h"
#include "program/session.h"

namespace tolvanek {

// The constant of every resistor target: resistance = rcConstant / (capacitance x frequency).
inline constexpr float rcConstant = 0.159f;

// Clears the text screen in the colours the entry screen left and shows "COMPUTING VALUES".
void showComputingNotice(Session& session);

// The capacitor (farads) of the ladder step whose upper frequency bound (inclusive) is the
// first the frequency does not exceed; 5 pF above 10 MHz.
float chooseCapacitor(float frequency);

// rcConstant / (capacitor x frequency) in extended precision; the caller rounds it to single
// when it stores it.
long double resistorTargetFor(float capacitor, float frequency);

// 5 and 10 select their tables; every other tolerance, 0 after an empty entry among them,
// selects the 1% table.
ResistorTable chooseResistorTable(float tolerance);

}  // namespace tolvanek
