// How a design takes its capacitors from a set other than the ladder: each capacitor is the set
// value that puts its resistor nearest the middle of the ohms window, and the resistors' exact
// values follow from the capacitors chosen.
#pragma once

#include "command/network/network.h"
#include "command/part_sets.h"
#include "program/design_state.h"

namespace tolvanek {

// The capacitors of `kind` for the cutoffs in `state` (as the entry screens leave it) from the
// capacitor set, and the resistors each would need exactly: low and high pass and each section
// of the band pass 1 / (2 pi f C); the notch's C1 = C2 = C, C3 the set's value nearest 2 C,
// and the R1 = R2 and R3 that null the twin T at the cutoff with them (R / 2 when C3 is 2 C).
// Each capacitor puts its resistor nearest the window's middle (the geometric mean of its
// ends), but for the band pass, whose R1 aims a factor sqrt 10 below it and R2 as far above
// (each kept within the window), so that the second section loads the first little. "Nearest"
// is on a log scale, the smaller capacitor on a tie.
DesignParts capacitorsFromSet(FilterKind kind, const DesignState& state, const PartSets& sets);

}  // namespace tolvanek
