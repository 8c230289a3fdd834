// What the terminal leaves in the shell at the normal end: the last design shown on the
// screens, its parts as the results panel showed them, and what those parts achieve, worked
// out by the design command's own code.
#pragma once

#include <cstddef>
#include <string>

#include "program/design_state.h"
#include "program/session.h"

namespace tolvanek {

// What the parts of a state the calculation has finished achieve, said briefly: "cutoff
// 994.718 Hz", "edges 248.123 Hz to 4.26001 kHz", "notch 59.5103 Hz".
std::string achievedText(const DesignState& state);

// The lines "tolvanek: band pass 250 Hz to 4 KHz, 1 %: R1 402 Ω, ... (edges ... with these
// parts)", each ended by a line feed, broken between the parts so that no line is wider than
// `width` columns (Ω and µ are one column each); the lines after the first are indented by two.
std::string shellSummary(const ShownDesign& shown, std::size_t width = 80);

}  // namespace tolvanek
