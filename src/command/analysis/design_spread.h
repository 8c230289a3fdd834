// The parts and figures of each kind of design, for the spread and the plot's band: which parts
// vary, by how much, and what is measured from them.
#pragma once

#include <string_view>
#include <vector>

#include "command/analysis/tolerance_spread.h"

namespace tolvanek {

enum class AnalysedKind { lowPass, highPass, bandPass, notch };

// The snapped parts of a design, in ohms and farads; those a kind lacks are 0. The notch's R2
// and C2 are parts of their own with R1's and C1's values.
struct DesignParts {
  AnalysedKind kind;
  double r1 = 0, r2 = 0, r3 = 0;
  double c1 = 0, c2 = 0, c3 = 0;
};

struct SpreadModel {
  std::vector<TolerancedPart> parts;
  std::vector<std::string_view> partNames;    // "R1", "C1", ...
  std::vector<std::string_view> figureNames;  // "cutoff_hz", "lower_hz", ..., "depth_db"
  FigureFunction evaluate;
};

// Tolerances as fractions: every resistor at `resistorTolerance`, every capacitor at
// `capacitorTolerance`. Figures: low and high pass the cutoff; band pass the lower and upper
// edges and the peak gain; notch the frequency of the minimum and its depth.
SpreadModel spreadModelOf(const DesignParts& design, double resistorTolerance,
                          double capacitorTolerance);

// The same parts as a design again, from a set of values in the model's order.
DesignParts withValues(const DesignParts& design, std::span<const double> values);

}  // namespace tolvanek
