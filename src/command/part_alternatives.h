// Other part choices for a design's resistors (--alternatives): each resistor's other
// neighbour in its standard values, the series or parallel pair of them nearest its exact value,
// and a part its network can make of two others in parallel (the notch's R3 as two R1), each
// with the figures it would give and how much it gains on the design's own parts beside the
// spread the parts' tolerances give.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/analysis/band_pass_compensation.h"
#include "command/filter_design.h"
#include "command/series_design.h"

namespace tolvanek {

// What a choice is judged by, for the design's own parts and for the choice: the error of the
// cutoff (of the farther edge), or, for a network with a depth, the gain at the requested
// frequency; the choice's tolerance band beside it.
struct Improvement {
  bool byGain = false;  // the gain at the request in dB, not an error in percent
  double own = 0;       // the design's own figure: |error| in percent, or the gain in dB
  double achieved = 0;  // the choice's
  // An error's band: half the spread over every corner of the parts of the judged frequency, in
  // percent of the request (the widest of the edges). A gain's: the highest gain at the request
  // over every corner, what the tolerances still guarantee.
  double band = 0;

  // How much nearer the request the choice comes: percentage points, or decibels.
  double betterBy() const { return own - achieved; }
  // The improvement is smaller than what the tolerances move the figure by: for an error, the
  // gain is below the band's half width; for a gain, the worst corner is no lower than the
  // design's own gain.
  bool withinBand() const { return byGain ? band >= own : betterBy() < band; }
};

struct Choice {
  std::string description;  // "309 Ω", "280 Ω + 36.5 Ω in series"
  double ohms;
  std::vector<double> figures;       // in the order of the kind's spread figures
  std::vector<double> values = {};   // the standard values it is made of
  std::string_view connection = "";  // "series" or "parallel" for two of them
  Improvement improvement = {};
  // A part chosen together with this one, its figures empty: the notch's R3 with R1 and R2.
  std::vector<Choice> with = {};
  PartName withName = PartName::r3;
};

struct ResistorAlternatives {
  PartName name;  // R1 (with R2 for the notch, which uses R1's value for both): a resistor role
  double chosen;
  double target;           // what puts the figure exactly on the request
  bool corrected = false;  // the target is the band pass's loading-corrected value
  std::optional<Choice> otherNeighbour;
  std::optional<Choice> bestPair;
};

struct Alternatives {
  std::vector<ResistorAlternatives> resistors;
  std::optional<Choice> parallelPair;  // the network's parallel pair: the notch's R3 as two R1
  double resistorTolerance = 0;        // percent, for the tolerance bands
  double capacitorTolerance = 0;
  // What the choices are judged by: "cutoff_error_percent", "larger_edge_error_percent" or
  // "gain_at_request_db"; for the gain, at `requestHz`.
  std::string_view judgedBy;
  double requestHz = 0;
};

// The alternatives of the report's resistors among `standard`, read on as far as they need;
// aimed at the loading-corrected values when there are some (the band pass's: those of
// --compensate, or worked out here from the design's capacitors). The tolerance bands take the
// request's resistor tolerance and `capacitorTolerance` (percent).
Alternatives alternativesOf(const DesignReport& report, StandardValues& standard,
                            const std::optional<CompensatedResistors>& exact,
                            double capacitorTolerance);

// "R1", or "R1, R2" for a resistor whose value another takes.
std::string resistorNames(FilterKind kind, PartName name);
// "R3 as two R1 in parallel", its words joined by `space` ("R3_as_two_R1_in_parallel"); for a
// kind whose network has a parallel pair.
std::string parallelPairTitle(FilterKind kind, char space);

}  // namespace tolvanek
