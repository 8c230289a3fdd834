// The spread of a design and the plot's band: the parts its network varies, by how much, and
// the figures measured from them.
#pragma once

#include <span>
#include <vector>

#include "command/analysis/tolerance_spread.h"
#include "command/network/network.h"

namespace tolvanek {

struct SpreadModel {
  std::vector<TolerancedPart> parts;
  std::vector<PartName> partNames;         // in the order of `parts`
  std::vector<const FigureInfo*> figures;  // "cutoff_hz", "lower_hz", ..., "depth_db"
  FigureFunction evaluate;
};

// Tolerances as fractions: every resistor at `resistorTolerance`, every capacitor at
// `capacitorTolerance`. Figures: low and high pass the cutoff; band pass the lower and upper
// edges and the peak gain; notch the frequency of the minimum and its depth.
SpreadModel spreadModelOf(const DesignParts& design, double resistorTolerance,
                          double capacitorTolerance);

// The kind's spread figures of these parts at their nominal values.
std::vector<double> figuresOf(const DesignParts& design);

// The same parts as a design again, from a set of values in the model's order.
DesignParts withValues(const DesignParts& design, std::span<const double> values);

}  // namespace tolvanek
