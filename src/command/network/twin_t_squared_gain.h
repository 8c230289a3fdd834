// |H|^2 of the twin T two ways for the search of its minimum: the nodal solution exactly as
// std::norm(twinTGain(...)) gives it, to the last bit, at a third of the cost; and a quick value
// in double with bounds that hold the nodal solution's, which settles most of the search's
// comparisons without it.
#pragma once

#include <cmath>
#include <limits>

#include "command/network/twin_t_notch.h"

namespace tolvanek {

// std::norm(twinTGain(parts, hertz)), bit for bit: the same operations in the same order, the
// complex ones written out as the library carries them out for finite values (a division by
// Smith's method: the smaller part of the divisor over the larger), with what does not depend on
// the frequency found once. A value of 0 * x, 0 + x or 0 - x that the library computes is
// written as what it is exactly. Parts or frequencies near the limits of a long double, where
// the library scales its operands, go to the library.
class ExactTwinTGain {
 public:
  explicit ExactTwinTGain(const TwinTParts& parts)
      : parts_(parts),
        g1_(1 / parts.r1),
        g2_(1 / parts.r2),
        g3_(1 / parts.r3),
        g12_(g1_ + g2_),
        g1g2_(g1_ * g2_),
        g2g2_(g2_ * g2_),
        plain_(inRange(parts.r1) && inRange(parts.r2) && inRange(parts.r3) && inRange(parts.c1) &&
               inRange(parts.c2) && inRange(parts.c3)) {}

  // Whether every part is far from the limits, which the bounds below need too.
  bool plain() const { return plain_; }

  long double operator()(long double hertz) const {
    const long double w = kTwoPiLong * hertz;
    if (!plain_ || !inRange(w)) return std::norm(twinTGain(parts_, hertz));
    // sumA = g1 + g2 + j w C3, sumB = g3 + j w (C1 + C2).
    const long double wc1 = w * parts_.c1, wc2 = w * parts_.c2, wc3 = w * parts_.c3;
    const long double sumBIm = wc1 + wc2;
    // The four quotients of a real by sumA or sumB.
    const Pair p = realOverSum(g1g2_, g12_, wc3);           // g1 g2 / sumA
    const Pair q = realOverSum(-(wc1 * wc2), g3_, sumBIm);  // y1 y2 / sumB
    const Pair r = realOverSum(g2g2_, g12_, wc3);           // g2 g2 / sumA
    const Pair s = realOverSum(-(wc2 * wc2), g3_, sumBIm);  // y2 y2 / sumB
    const Pair h = divided(p.re + q.re, p.im + q.im, (g2_ - r.re) - s.re, (wc2 - r.im) - s.im);
    return h.re * h.re + h.im * h.im;
  }

 private:
  struct Pair {
    long double re, im;
  };

  // Far inside the range where no product or quotient of the computation comes near the
  // smallest normal or the largest long double.
  static bool inRange(long double value) { return value > 1e-100L && value < 1e100L; }

  // (a + j b) / (c + j d) as the library's division of finite values.
  static Pair divided(long double a, long double b, long double c, long double d) {
    if (std::fabs(c) < std::fabs(d)) {
      const long double ratio = c / d;
      const long double denominator = c * ratio + d;
      return {(a * ratio + b) / denominator, (b * ratio - a) / denominator};
    }
    const long double ratio = d / c;
    const long double denominator = d * ratio + c;
    return {(b * ratio + a) / denominator, (b - a * ratio) / denominator};
  }

  // divided(a, 0, c, d) for a nonzero a: b * ratio + a is a, b * ratio - a is -a and b - a *
  // ratio is -(a * ratio), exactly.
  static Pair realOverSum(long double a, long double c, long double d) {
    if (std::fabs(c) < std::fabs(d)) {
      const long double ratio = c / d;
      const long double denominator = c * ratio + d;
      return {(a * ratio) / denominator, -a / denominator};
    }
    const long double ratio = d / c;
    const long double denominator = d * ratio + c;
    return {a / denominator, -(a * ratio) / denominator};
  }

  TwinTParts parts_;
  long double g1_, g2_, g3_, g12_, g1g2_, g2g2_;
  bool plain_;
};

// Bounds on the exact |H|^2 at a point ln f of the search, from the transfer function as a
// ratio of two cubics in double: low <= the nodal solution's value <= high. Each of the real and
// imaginary parts of N(jw) and D(jw) is taken to be off by at most kSlack double rounding steps
// of the sum of its terms' sizes, which covers the coefficients' rounding, the evaluation's, w's
// (from ln f in double, 16 steps to the cube) and the nodal solution's own error, a long double's
// steps amplified by the same cancellation.
class TwinTGainBounds {
 public:
  explicit TwinTGainBounds(const TwinTParts& parts) {
    const double r1 = static_cast<double>(parts.r1), r2 = static_cast<double>(parts.r2),
                 r3 = static_cast<double>(parts.r3), c1 = static_cast<double>(parts.c1),
                 c2 = static_cast<double>(parts.c2), c3 = static_cast<double>(parts.c3);
    n1_ = r3 * (c1 + c2);
    n2_ = c1 * c2 * r3 * (r1 + r2);
    n3_ = c1 * c2 * c3 * r1 * r2 * r3;
    d1_ = c1 * r3 + c2 * (r1 + r2 + r3) + c3 * r1;
    d2_ = n2_ + c3 * r1 * (c1 * r3 + c2 * r2 + c2 * r3);
  }

  struct Range {
    double low, high;
  };

  // NaN bounds, which settle nothing, where the cubics' values are not finite.
  Range at(long double logHertz) const {
    const double w = kTwoPi * std::exp(static_cast<double>(logHertz));
    const double x = w * w;
    const double nRe = 1 - n2_ * x, nIm = w * (n1_ - n3_ * x);
    const double dRe = 1 - d2_ * x, dIm = w * (d1_ - n3_ * x);
    const double nSize = 1 + n2_ * x + w * (n1_ + n3_ * x);
    const double dSize = 1 + d2_ * x + w * (d1_ + n3_ * x);
    const double n = std::sqrt(nRe * nRe + nIm * nIm), d = std::sqrt(dRe * dRe + dIm * dIm);
    // Each part off by e leaves the magnitude off by at most sqrt(2) e.
    const double nError = kSlack * kStep * 1.5 * nSize, dError = kSlack * kStep * 1.5 * dSize;
    if (!(std::isfinite(nError) && dError < d / 2)) return {kNaN, kNaN};
    const double low = n > nError ? (n - nError) / (d + dError) : 0;
    const double high = (n + nError) / (d - dError);
    // The squares' own rounding, with room.
    return {low * low * (1 - 8 * kStep), high * high * (1 + 8 * kStep)};
  }

 private:
  static constexpr double kStep = 0x1p-53;
  static constexpr double kSlack = 512;
  static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  double n1_, n2_, n3_, d1_, d2_;
};

}  // namespace tolvanek
