// The exhaustive joint search of a design's parts among the values in stock: for every capacitor
// (the band pass: every pair) the resistors nearest the exact values, every combination judged by
// the network in its circuit, the N best kept. A pure function: no files, no output.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "command/analysis/band_pass_compensation.h"
#include "command/network/network.h"

namespace tolvanek {

struct SearchInputs {
  FilterKind kind = FilterKind::lowPass;
  double frequency = 0;  // hertz: the cutoff, or the band pass's lower cutoff
  double upper = 0;      // hertz: the band pass's upper cutoff
  Circuit circuit = {};
  std::vector<double> capacitors;  // farads, ascending: the capacitors that may be used
  std::vector<double> resistors;   // ohms, ascending: the resistors that may be used
  int neighbours = 3;              // K: the set values tried on each side of an exact value
  std::size_t best = 5;            // N: how many of the best are kept
  double resistorTolerance = 1;    // percent, for the notch's corners
  double capacitorTolerance = 10;  // percent
};

// A part of a result: a single value, or two equal values in parallel (the notch's R3 as R || R,
// its C3 as C + C), whose value is what the two make.
struct SearchPart {
  PartName name;
  double value;
  std::vector<double> values;  // what it is built of: one value, or two in parallel

  bool parallel() const { return values.size() == 2; }
};

struct SearchResult {
  std::vector<SearchPart> parts;  // in the panel's order: resistors, then capacitors
  DesignParts design;             // the network's elements, a parallel pair as one, in the circuit
  std::vector<long double> achieved;  // the network's figures in its order, in the circuit
  // In a circuit, the passband's gain of a kind whose figures do not hold it (all but the band
  // pass, whose peak gain is among them): what the source and the load cost.
  std::optional<long double> passbandGainDb;
  // What ranks the results, lower first: the cutoff's error (percent, its magnitude), the larger
  // of the band pass's edge errors, or the notch's highest gain (dB) at the requested frequency
  // over the tolerance corners.
  long double objective = 0;
  std::optional<long double> worstGainDb;  // the notch: the objective itself
  int distinctValues = 0;                  // different values to stock (a resistor and a
                                           // capacitor of the same number are two)
  int partCount = 0;                       // parts to place, a parallel pair counted twice
};

struct SearchOutcome {
  std::vector<SearchResult> results;  // the best first, at most `best`
  std::uint64_t candidates = 0;       // the combinations of the space, before any pruning
  std::uint64_t evaluations = 0;      // the figures and corner gains actually computed
};

// Searches every combination of the space the inputs span; the first result is one that no
// combination of the space beats. Ties in the objective go to fewer distinct values, then to
// fewer parts, then to the earlier combination (smaller capacitors, then smaller resistors, a
// single part before a parallel pair).
SearchOutcome searchJointly(const SearchInputs& inputs);

// What ranks a kind's results: its JSON and CSV name ("abs_error_percent",
// "largest_edge_error_percent" or "worst_gain_at_request_db") and the text's column title.
struct ObjectiveNames {
  std::string_view key, title;
};
ObjectiveNames objectiveOf(FilterKind kind);

// The resistor values at the most `neighbours` on each side of `exact` among `values`
// (ascending): those at or below it, then those above it, ascending. An exact value of 0 or
// less has only values above it, one of infinity only values below.
std::vector<double> neighboursOf(const std::vector<double>& values, long double exact,
                                 int neighbours);

// The resistor that puts a low or high pass's cutoff with capacitor `farads` exactly on `hertz`
// in `circuit`, from the closed form of the loaded section: 1 / (2 pi f C) without one; 0 when
// the circuit alone keeps the cutoff below the request whatever R1, infinity when it keeps it
// above.
long double exactSectionOhms(FilterKind kind, long double farads, long double hertz,
                             const Circuit& circuit);

}  // namespace tolvanek
