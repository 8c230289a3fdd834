// The capacitors of a design from a capacitor set.

#include "command/part_set_design.h"

#include <algorithm>
#include <cmath>

namespace tolvanek {
namespace {

long double omegaOf(float hertz) {
  return kTwoPiLong * static_cast<long double>(hertz);
}

}  // namespace

DesignParts capacitorsFromSet(FilterKind kind, const DesignState& state, const PartSets& sets) {
  const std::vector<double>& values = sets.capacitors.values;
  const long double middle = std::sqrt(static_cast<long double>(sets.resistors.low) *
                                       static_cast<long double>(sets.resistors.high));
  // The capacitor whose section's resistor at `omega` comes nearest `ohms`.
  const auto capacitorFor = [&](long double omega, long double ohms = 0) {
    return nearestOnLogScale(values, 1 / (omega * (ohms > 0 ? ohms : middle)));
  };
  const auto resistorFor = [](long double omega, double farads) {
    return static_cast<double>(1 / (omega * farads));
  };
  DesignParts parts{kind};
  switch (kind) {
    case FilterKind::lowPass:
    case FilterKind::highPass: {
      const long double w = omegaOf(state.cutoff);
      parts.c1 = capacitorFor(w);
      parts.r1 = resistorFor(w, parts.c1);
      break;
    }
    case FilterKind::bandPass: {
      // C1 and R1 make the upper cutoff, C2 and R2 the lower one. The high-pass section loads
      // the low-pass one less the larger its resistor: as in the ladder's designs, R2 aims at
      // ten times R1, the two either side of the window's middle (within the window).
      const long double spread = std::sqrt(10.0L);
      const long double r1Aim = std::max<long double>(sets.resistors.low, middle / spread);
      const long double r2Aim = std::min<long double>(sets.resistors.high, middle * spread);
      const long double upper = omegaOf(state.upperCutoff), lower = omegaOf(state.lowerCutoff);
      parts.c1 = capacitorFor(upper, r1Aim);
      parts.r1 = resistorFor(upper, parts.c1);
      parts.c2 = capacitorFor(lower, r2Aim);
      parts.r2 = resistorFor(lower, parts.c2);
      break;
    }
    case FilterKind::notch: {
      // The twin T's output is nulled where 1 - 2 w^2 C^2 R R3 = 0 and 2 - w^2 C C3 R^2 = 0:
      // R = sqrt(2 / (C C3)) / w and R3 = 1 / (2 w^2 C^2 R).
      const long double w = omegaOf(state.cutoff);
      const double c = capacitorFor(w);
      const double c3 = nearestOnLogScale(values, 2.0L * c);
      const long double r = std::sqrt(2 / (static_cast<long double>(c) * c3)) / w;
      parts.c1 = parts.c2 = c;
      parts.c3 = c3;
      parts.r1 = parts.r2 = static_cast<double>(r);
      parts.r3 = static_cast<double>(1 / (2 * w * w * c * c * r));
      break;
    }
  }
  return parts;
}

}  // namespace tolvanek
