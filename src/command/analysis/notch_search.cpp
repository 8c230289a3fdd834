#include "command/analysis/notch_search.h"

#include <array>
#include <cmath>
#include <limits>

namespace tolvanek {
namespace {

// The twin T's transfer function N(s) / D(s), both cubic with a constant term of 1 and the same
// s^3 coefficient (the network passes everything at both ends of the band).
struct TwinTPolynomials {
  double n1, n2, n3;  // coefficients of s, s^2, s^3 in N
  double d1, d2, d3;  // and in D
};

TwinTPolynomials polynomialsOf(const TwinTParts& parts) {
  const double r1 = static_cast<double>(parts.r1), r2 = static_cast<double>(parts.r2),
               r3 = static_cast<double>(parts.r3), c1 = static_cast<double>(parts.c1),
               c2 = static_cast<double>(parts.c2), c3 = static_cast<double>(parts.c3);
  TwinTPolynomials t{};
  t.n1 = r3 * (c1 + c2);
  t.n2 = c1 * c2 * r3 * (r1 + r2);
  t.n3 = c1 * c2 * c3 * r1 * r2 * r3;
  t.d1 = c1 * r3 + c2 * (r1 + r2 + r3) + c3 * r1;
  t.d2 = t.n2 + c3 * r1 * (c1 * r3 + c2 * r2 + c2 * r3);
  t.d3 = t.n3;
  return t;
}

// |P(jw)|^2 of 1 + a1 s + a2 s^2 + a3 s^3 as a cubic in y = w^2 / x0, coefficients from y^0.
std::array<double, 4> squaredMagnitude(double a1, double a2, double a3, double x0) {
  return {1, (a1 * a1 - 2 * a2) * x0, (a2 * a2 - 2 * a1 * a3) * x0 * x0, a3 * a3 * x0 * x0 * x0};
}

double evaluate(const std::array<double, 4>& c, double y) {
  return ((c[3] * y + c[2]) * y + c[1]) * y + c[0];
}
double derivative(const std::array<double, 4>& c, double y) {
  return (3 * c[3] * y + 2 * c[2]) * y + c[1];
}
double secondDerivative(const std::array<double, 4>& c, double y) {
  return 6 * c[3] * y + 2 * c[2];
}

// |N|^2 / |D|^2 straight from the complex values, which keeps the depth of a deep null exact.
double squaredGain(const TwinTPolynomials& t, double w) {
  const double x = w * w;
  const double nRe = 1 - t.n2 * x, nIm = w * (t.n1 - t.n3 * x);
  const double dRe = 1 - t.d2 * x, dIm = w * (t.d1 - t.d3 * x);
  return (nRe * nRe + nIm * nIm) / (dRe * dRe + dIm * dIm);
}

}  // namespace

NotchResponse quickNotchResponse(const TwinTParts& parts) {
  const TwinTPolynomials t = polynomialsOf(parts);
  // y = w^2 / x0 is 1 where the numerator's real part vanishes, the null of a balanced network.
  const double x0 = 1 / t.n2;
  const auto n = squaredMagnitude(t.n1, t.n2, t.n3, x0);
  const auto d = squaredMagnitude(t.d1, t.d2, t.d3, x0);
  const auto gain = [&](double y) { return evaluate(n, y) / evaluate(d, y); };

  // Coarse: the least of a logarithmic grid over a factor of 16 each way in y.
  constexpr int kSteps = 48;
  const double ratio = std::pow(256.0, 1.0 / kSteps);
  double y = 1 / 16.0, bestY = y, best = gain(y);
  for (int i = 1; i <= kSteps; ++i) {
    y *= ratio;
    if (const double g = gain(y); g < best) best = g, bestY = y;
  }
  // Fine: Newton on P = N' D - N D', kept inside the grid cell on either side of the best point.
  double low = bestY / ratio, high = bestY * ratio;
  y = bestY;
  for (int i = 0; i < 60; ++i) {
    const double nv = evaluate(n, y), dv = evaluate(d, y);
    const double n1 = derivative(n, y), d1 = derivative(d, y);
    const double p = n1 * dv - nv * d1;
    const double slope = secondDerivative(n, y) * dv - nv * secondDerivative(d, y);
    (p > 0 ? high : low) = y;
    double next = slope > 0 ? y - p / slope : (low + high) / 2;
    if (!(next > low && next < high)) next = (low + high) / 2;
    if (std::abs(next - y) <= 1e-15 * y) {
      y = next;
      break;
    }
    y = next;
  }
  const double w = std::sqrt(y * x0);
  const double g = squaredGain(t, w);
  return {w / kTwoPi, g > 0 ? 10 * std::log10(static_cast<long double>(g))
                            : -std::numeric_limits<long double>::infinity()};
}

}  // namespace tolvanek
