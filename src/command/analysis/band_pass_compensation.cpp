#include "command/analysis/band_pass_compensation.h"

#include <algorithm>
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

std::optional<CompensatedResistors> compensateBandPassIn(double lowerHz, double upperHz, double c1,
                                                         double c2, const Circuit& circuit) {
  if (!(upperHz > lowerHz)) return std::nullopt;
  const std::optional<CompensatedResistors> own = compensateBandPass(lowerHz, upperHz, c1, c2);
  // The logarithms of R1 and R2.
  long double x[2] = {std::log(own ? own->r1 : 1 / (kTwoPi * upperHz * c1)),
                      std::log(own ? own->r2 : 1 / (kTwoPi * lowerHz * c2))};
  // How far the loaded edges lie from the request, as logarithms: lower, upper.
  const auto misses = [&](const long double* at, long double* out) {
    const DesignParts parts{FilterKind::bandPass,
                            static_cast<double>(std::exp(at[0])),
                            static_cast<double>(std::exp(at[1])),
                            0,
                            c1,
                            c2,
                            0,
                            circuit};
    const LoadedFigures loaded = loadedFiguresOf(parts);
    out[0] = std::log(loaded.values[0] / lowerHz);
    out[1] = std::log(loaded.values[1] / upperHz);
  };
  constexpr long double kStep = 1e-7L;
  for (int iteration = 0; iteration < 60; ++iteration) {
    long double f[2];
    misses(x, f);
    if (!std::isfinite(f[0]) || !std::isfinite(f[1])) return std::nullopt;
    if (std::abs(f[0]) < 1e-14L && std::abs(f[1]) < 1e-14L) {
      return CompensatedResistors{static_cast<double>(std::exp(x[0])),
                                  static_cast<double>(std::exp(x[1]))};
    }
    // The Jacobian by central differences, column j for x[j].
    long double j[2][2];
    for (int k = 0; k < 2; ++k) {
      long double up[2] = {x[0], x[1]}, down[2] = {x[0], x[1]}, fu[2], fd[2];
      up[k] += kStep, down[k] -= kStep;
      misses(up, fu);
      misses(down, fd);
      j[0][k] = (fu[0] - fd[0]) / (2 * kStep);
      j[1][k] = (fu[1] - fd[1]) / (2 * kStep);
    }
    const long double determinant = j[0][0] * j[1][1] - j[0][1] * j[1][0];
    if (!(std::abs(determinant) > 0) || !std::isfinite(determinant)) return std::nullopt;
    long double dx[2] = {(j[1][1] * f[0] - j[0][1] * f[1]) / determinant,
                         (j[0][0] * f[1] - j[1][0] * f[0]) / determinant};
    // At most a factor of two in either resistor a step.
    const long double largest = std::max(std::abs(dx[0]), std::abs(dx[1]));
    if (largest > std::log(2.0L))
      dx[0] *= std::log(2.0L) / largest, dx[1] *= std::log(2.0L) / largest;
    x[0] -= dx[0];
    x[1] -= dx[1];
  }
  return std::nullopt;
}

double smallestCompensableRatio(double c1, double c2) {
  // (r - 1)^2 = 4 k r, k = 1 + C2 / C1: r^2 - (2 + 4k) r + 1 = 0, the larger root.
  const double h = 1 + 2 * (1 + c2 / c1);
  return h + std::sqrt(h * h - 1);
}

}  // namespace tolvanek
