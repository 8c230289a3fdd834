// Component values of a design: the capacitor ladder, the resistor targets, the choice of the
// resistor table. computeLowHighPass, computeBandPass and computeNotch (design/design_stages.h)
// and the design command use them.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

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

// Every capacitor of the ladder (farads), ascending, the 5 pF above 10 MHz among them.
std::vector<float> ladderCapacitors();

// rcConstant / (capacitor x frequency) in extended precision; the caller rounds it to single
// when it stores it.
long double resistorTargetFor(float capacitor, float frequency);

// 5 and 10 select their tables; every other tolerance, 0 after an empty entry among them,
// selects the 1% table.
ResistorTable chooseResistorTable(float tolerance);

// One kind's calculation (the low and the high pass share theirs): the capacitors and resistor
// targets it places in the design state from the cutoffs there, and the resistors it then looks up,
// in order.
struct KindCalculation {
  void (*placeTargets)(DesignState& state);
  std::span<const ResistorPair> resistors;
};

const KindCalculation& calculationOf(FilterKind kind);

// The whole calculation without the screens: the targets from the cutoffs and the tolerance
// in `state`, then the standard values from the table below `driveC`. Returns false when no
// standard value is large enough for a target; a failing table raises its error.
bool calculateParts(FilterKind kind, DesignState& state, FileSystem& files,
                    const std::filesystem::path& driveC);

}  // namespace tolvanek
