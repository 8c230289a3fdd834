// Other part choices for a design's resistors (--alternatives): each resistor's other
// neighbour in its standard values, the series or parallel pair of them nearest its exact value,
// and a part its network can make of two others in parallel (the notch's R3 as two R1), each
// with the figures it would give.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/analysis/band_pass_compensation.h"
#include "command/filter_design.h"
#include "command/series_design.h"

namespace tolvanek {

struct Choice {
  std::string description;  // "309 Ω", "280 Ω + 36.5 Ω in series"
  double ohms;
  std::vector<double> figures;       // in the order of the kind's spread figures
  std::vector<double> values = {};   // the standard values it is made of
  std::string_view connection = "";  // "series" or "parallel" for two of them
};

struct ResistorAlternatives {
  PartName name;  // R1 (with R2 for the notch, which uses R1's value for both): a resistor role
  double chosen;
  double target;  // what puts the section's own cutoff exactly on the request
  std::optional<Choice> otherNeighbour;
  std::optional<Choice> bestPair;
};

struct Alternatives {
  std::vector<ResistorAlternatives> resistors;
  std::optional<Choice> parallelPair;  // the network's parallel pair: the notch's R3 as two R1
};

// The alternatives of the report's resistors among `standard`, read on as far as they need;
// aimed at the loading-corrected values when there are some.
Alternatives alternativesOf(const DesignReport& report, StandardValues& standard,
                            const std::optional<CompensatedResistors>& exact);

// "R1", or "R1, R2" for a resistor whose value another takes.
std::string resistorNames(FilterKind kind, PartName name);
// "R3 as two R1 in parallel", its words joined by `space` ("R3_as_two_R1_in_parallel"); for a
// kind whose network has a parallel pair.
std::string parallelPairTitle(FilterKind kind, char space);

}  // namespace tolvanek
