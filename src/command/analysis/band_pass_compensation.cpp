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

std::optional<CompensatedResistors> compensateLoadedBandPass(double lowerHz, double upperHz,
                                                             double c1, double c2,
                                                             const Circuit& circuit) {
  if (!(upperHz > lowerHz)) return std::nullopt;
  // a2 / a0 = 1 / (wL wH) = P and a1 / a0 = (wH - wL) P = B with a0 = G = Ra K / P,
  // K = C1 C2 + CL (C1 + C2): (C1 + C2) Ra^2 - B Ra + (C2 + CL) P / K = 0.
  const long double wL = kTwoPiLong * lowerHz, wH = kTwoPiLong * upperHz;
  const long double p = 1 / (wL * wH), b = (wH - wL) * p;
  const long double cl = circuit.loadFarads;
  const long double k = static_cast<long double>(c1) * c2 + cl * (c1 + c2);
  const long double quadratic = static_cast<long double>(c1) + c2, constant = (c2 + cl) * p / k;
  const long double discriminant = b * b - 4 * quadratic * constant;
  if (!(discriminant >= 0)) return std::nullopt;
  const long double root = std::sqrt(discriminant);
  const long double loadSiemens = circuit.loadOhms ? 1 / *circuit.loadOhms : 0;
  // The smaller root first, which keeps the R1/C1 section the faster one, as --compensate does.
  for (const long double ra : {2 * constant / (b + root), (b + root) / (2 * quadratic)}) {
    const long double r1 = ra - circuit.sourceOhms;
    const long double conductance = ra * k / p - loadSiemens;
    if (r1 > 0 && conductance > 0) {
      return CompensatedResistors{static_cast<double>(r1), static_cast<double>(1 / conductance)};
    }
  }
  return std::nullopt;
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
  // Newton's method from the unloaded solution; where it finds nothing (it misses about a
  // third of the pairs that have a solution in a heavy circuit) the closed form of the loaded
  // network answers.
  constexpr long double kStep = 1e-7L;
  for (int iteration = 0; iteration < 60; ++iteration) {
    long double f[2];
    misses(x, f);
    if (!std::isfinite(f[0]) || !std::isfinite(f[1]))
      return compensateLoadedBandPass(lowerHz, upperHz, c1, c2, circuit);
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
    if (!(std::abs(determinant) > 0) || !std::isfinite(determinant))
      return compensateLoadedBandPass(lowerHz, upperHz, c1, c2, circuit);
    long double dx[2] = {(j[1][1] * f[0] - j[0][1] * f[1]) / determinant,
                         (j[0][0] * f[1] - j[1][0] * f[0]) / determinant};
    // At most a factor of two in either resistor a step.
    const long double largest = std::max(std::abs(dx[0]), std::abs(dx[1]));
    if (largest > std::log(2.0L))
      dx[0] *= std::log(2.0L) / largest, dx[1] *= std::log(2.0L) / largest;
    x[0] -= dx[0];
    x[1] -= dx[1];
  }
  return compensateLoadedBandPass(lowerHz, upperHz, c1, c2, circuit);
}

double smallestCompensableRatio(double c1, double c2) {
  // (r - 1)^2 = 4 k r, k = 1 + C2 / C1: r^2 - (2 + 4k) r + 1 = 0, the larger root.
  const double h = 1 + 2 * (1 + c2 / c1);
  return h + std::sqrt(h * h - 1);
}

}  // namespace tolvanek
