#include "command/analysis/band_pass_compensation.h"

#include <cmath>

#include "command/network/network.h"

namespace tolvanek {

std::optional<CompensatedResistors> compensateBandPass(double lowerHz, double upperHz, double c1,
                                                       double c2) {
  const double wL = kTwoPi * lowerHz, wH = kTwoPi * upperHz;
  const double product = 1 / (wL * wH);  // t1 t2
  const double b = product * (wH - wL);
  const double quadratic = c1 + c2, constant = product / c1;
  const double discriminant = b * b - 4 * quadratic * constant;
  if (!(discriminant >= 0) || !(upperHz > lowerHz)) return std::nullopt;
  // The smaller root as 2c / (b + sqrt): no cancellation when the band is wide.
  const double r1 = 2 * constant / (b + std::sqrt(discriminant));
  const double r2 = product / (r1 * c1 * c2);
  return CompensatedResistors{r1, r2};
}

double smallestCompensableRatio(double c1, double c2) {
  // (r - 1)^2 = 4 k r, k = 1 + C2 / C1: r^2 - (2 + 4k) r + 1 = 0, the larger root.
  const double h = 1 + 2 * (1 + c2 / c1);
  return h + std::sqrt(h * h - 1);
}

}  // namespace tolvanek
