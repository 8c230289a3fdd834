// The parts and figures of each kind of design, for the spread and the plot's band: which parts
// vary, by how much, and what is measured from them.
#pragma once

#include <string_view>
#include <vector>

#include "command/analysis/tolerance_spread.h"
#include "program/filter_kind.h"

namespace tolvanek {

// The snapped parts of a design, in ohms and farads; those a kind lacks are 0. The notch's R2
// and C2 are parts of their own with R1's and C1's values.
struct DesignParts {
  FilterKind kind;
  double r1 = 0, r2 = 0, r3 = 0;
  double c1 = 0, c2 = 0, c3 = 0;
};

// The field of a part's value.
constexpr double DesignParts::*partField(PartName part) {
  switch (part) {
    case PartName::r1:
      return &DesignParts::r1;
    case PartName::r2:
      return &DesignParts::r2;
    case PartName::r3:
      return &DesignParts::r3;
    case PartName::c1:
      return &DesignParts::c1;
    case PartName::c2:
      return &DesignParts::c2;
    case PartName::c3:
      break;
  }
  return &DesignParts::c3;
}

struct SpreadModel {
  std::vector<TolerancedPart> parts;
  std::vector<PartName> partNames;            // in the order of `parts`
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
