// The twin T's gain by nodal analysis, its minimum by a scan and by the polynomials' roots, and
// its record.

#include "command/network/twin_t_notch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "command/network/twin_t_squared_gain.h"

namespace tolvanek {

Complex twinTGain(const TwinTParts& parts, long double hertz) {
  const Complex jw(0, kTwoPiLong * hertz);
  // Node A joins R1, R2 and C3; node B joins C1, C2 and R3; the input is 1 V.
  const Complex g1 = 1 / parts.r1;
  const Complex g2 = 1 / parts.r2;
  const Complex y3 = jw * parts.c3;
  const Complex y1 = jw * parts.c1;
  const Complex y2 = jw * parts.c2;
  const Complex g3 = 1 / parts.r3;
  const Complex sumA = g1 + g2 + y3;
  const Complex sumB = y1 + y2 + g3;
  // A: VA sumA = g1 + Vo g2; B: VB sumB = y1 + Vo y2; output: Vo (g2 + y2) = VA g2 + VB y2.
  const Complex numerator = g1 * g2 / sumA + y1 * y2 / sumB;
  const Complex denominator = g2 + y2 - g2 * g2 / sumA - y2 * y2 / sumB;
  return numerator / denominator;
}

namespace {

// A point ln f of the search for the minimum: the bounds on its |H|^2 at once, the exact value
// only when a comparison needs it.
struct SearchPoint {
  long double x;
  TwinTGainBounds::Range bounds;
  long double exact = 0;
  bool known = false;
};

// The comparisons of the search as the exact values make them, most of them settled by the
// bounds alone: far from the minimum the values differ by much more than the bounds' width,
// and only the last steps, where they differ by little more than their rounding, need the
// exact values.
class NotchSearch {
 public:
  explicit NotchSearch(const TwinTParts& parts)
      : exact_(parts), bounds_(parts), useBounds_(exact_.plain()) {}

  SearchPoint at(long double x) const {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    return {x, useBounds_ ? bounds_.at(x) : TwinTGainBounds::Range{kNaN, kNaN}};
  }

  // Whether a's exact value is below b's (false when either is NaN, as for the values).
  bool less(SearchPoint& a, SearchPoint& b) {
    if (a.bounds.high < b.bounds.low) return true;
    if (a.bounds.low > b.bounds.high) return false;
    settledByBounds_ = false;
    return exactOf(a) < exactOf(b);
  }

  // Whether every comparison so far was settled by the bounds.
  bool settledByBounds() const { return settledByBounds_; }
  // The points from now on without bounds, once the search has come so close to the minimum
  // that its comparisons need the exact values: the bounds would settle none of them.
  void dropBounds() { useBounds_ = false; }

 private:
  long double exactOf(SearchPoint& point) const {
    if (!point.known) point.exact = exact_(std::exp(point.x)), point.known = true;
    return point.exact;
  }

  ExactTwinTGain exact_;
  TwinTGainBounds bounds_;
  bool useBounds_;
  bool settledByBounds_ = true;
};

}  // namespace

NotchResponse notchResponse(const TwinTParts& parts) {
  // A scan of a decade each side on a logarithmic grid finds the valley; a golden-section
  // search in log f between the grid points beside the lowest one narrows it down.
  const long double centre = std::log(rcCutoffHz(parts.r1, parts.c1));
  constexpr int kSteps = 200;
  const long double span = std::log(10.0L);
  const long double step = 2 * span / kSteps;
  NotchSearch search(parts);
  const auto gridPoint = [&](int i) { return search.at(centre - span + i * step); };
  // The valley is the network's one dip, so the grid's lowest point is found by walking
  // downhill from the grid point nearest the quick minimum: a handful of the scan's 201
  // evaluations, the same point, ties going to the lower one as a scan from below takes them.
  int best = 0;
  const long double guess = (std::log(quickNotchResponse(parts).notchHz) - (centre - span)) / step;
  if (std::isfinite(guess)) {
    best = static_cast<int>(std::lround(std::clamp<long double>(guess, 0, kSteps)));
  }
  SearchPoint bestPoint = gridPoint(best);
  const int start = best;
  while (best > 0) {
    SearchPoint point = gridPoint(best - 1);
    if (search.less(bestPoint, point)) break;
    bestPoint = point;
    --best;
  }
  while (best >= start && best < kSteps) {
    SearchPoint point = gridPoint(best + 1);
    if (!search.less(point, bestPoint)) break;
    bestPoint = point;
    ++best;
  }
  long double low = centre - span + (best - 1) * step;
  long double high = centre - span + (best + 1) * step;
  const long double ratio = (std::sqrt(5.0L) - 1) / 2;
  SearchPoint p1 = search.at(high - ratio * (high - low));
  SearchPoint p2 = search.at(low + ratio * (high - low));
  while (high - low > 1e-13L) {
    const bool lower = search.less(p1, p2);
    if (!search.settledByBounds()) search.dropBounds();
    if (lower) {
      high = p2.x;
      p2 = p1;
      p1 = search.at(high - ratio * (high - low));
    } else {
      low = p1.x;
      p1 = p2;
      p2 = search.at(low + ratio * (high - low));
    }
  }
  const long double notchHz = std::exp((low + high) / 2);
  return {notchHz, decibelsOf(std::abs(twinTGain(parts, notchHz)))};
}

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

namespace {

TwinTParts twinTParts(const DesignParts& d) {
  return {d.r1, d.r2, d.r3, d.c1, d.c2, d.c3};
}

Complex gain(const DesignParts& parts, long double hertz) {
  return twinTGain(twinTParts(parts), hertz);
}

// The Y parameters of a two-port (currents into both ports) and back: the twin T is its two
// T sections in parallel, whose admittances add.
struct Admittances {
  Complex y11, y12, y21, y22;
};

Admittances admittancesOf(const TwoPort& t) {
  return {t.d / t.b, -(t.a * t.d - t.b * t.c) / t.b, -1.0L / t.b, t.a / t.b};
}

TwoPort twoPortOf(const Admittances& y) {
  return {-y.y22 / y.y21, -1.0L / y.y21, -(y.y11 * y.y22 - y.y12 * y.y21) / y.y21, -y.y11 / y.y21};
}

TwoPort twoPort(const DesignParts& parts, long double hertz) {
  const long double w = kTwoPiLong * hertz;
  const auto capacitor = [w](double farads) { return 1.0L / Complex(0, w * farads); };
  const TwoPort resistive =
      cascade(cascade(seriesImpedance(parts.r1), shuntAdmittance(Complex(0, w * parts.c3))),
              seriesImpedance(parts.r2));
  const TwoPort capacitive =
      cascade(cascade(seriesImpedance(capacitor(parts.c1)), shuntAdmittance(1.0L / parts.r3)),
              seriesImpedance(capacitor(parts.c2)));
  const Admittances a = admittancesOf(resistive), b = admittancesOf(capacitive);
  return twoPortOf({a.y11 + b.y11, a.y12 + b.y12, a.y21 + b.y21, a.y22 + b.y22});
}

enum Figure : std::size_t { notch, depth };

constexpr FigureInfo kFigures[] = {
    {"notch_hz", "notch", FigureForm::hertz, Requested::cutoff, "error_percent"},
    {"depth_db", "depth", FigureForm::depth}};

void figuresOf(const DesignParts& parts, std::span<long double> values) {
  const NotchResponse n = notchResponse(twinTParts(parts));
  values[notch] = n.notchHz, values[depth] = n.depthDb;
}

constexpr LoadedMeasure kLoadedMeasures[] = {LoadedMeasure::minimumHz, LoadedMeasure::minimumGain};

// Every part of its own: the draws vary R2 and C2 apart from R1 and C1.
constexpr PartName kSpreadParts[] = {PartName::r1, PartName::r2, PartName::r3,
                                     PartName::c1, PartName::c2, PartName::c3};
constexpr std::size_t kSpreadFigures[] = {notch, depth};

void spreadFiguresOf(const DesignParts& parts, std::span<double> values) {
  const NotchResponse n = quickNotchResponse(twinTParts(parts));
  values[0] = static_cast<double>(n.notchHz), values[1] = static_cast<double>(n.depthDb);
}

// It passes everything at DC.
double passbandGainDb(const DesignParts&) {
  return 0;
}

constexpr PlotMarkInfo kMarks[] = {{0, "notch", 1}};

// R1 (and R2 with its value) and R3, half of it, both against C1.
constexpr ResistorRole kResistorRoles[] = {{PartName::r1, PartName::c1, Requested::cutoff},
                                           {PartName::r3, PartName::c1, Requested::cutoff, 0.5}};

constexpr SpiceElement kElements[] = {{PartName::r1, "in", "a"},  {PartName::r2, "a", "out"},
                                      {PartName::c3, "a", "0"},   {PartName::c1, "in", "b"},
                                      {PartName::c2, "b", "out"}, {PartName::r3, "b", "0"}};

// The minimum is found among the sweep's points: a fine linear sweep close around it; where the
// slope of |H| changes sign is the minimum, between the sweep's points.
SpiceAnalysis spiceAnalysis(std::span<const long double> figures, long double, bool) {
  using How = SpiceMeasure::How;
  const long double hertz = figures[notch];
  return {"lin",
          40001,
          hertz * (1 - 2e-3L),
          hertz * (1 + 2e-3L),
          "let slope = deriv(mag(v(out)))\n",
          {{"notch_hz", How::when, "slope", 0, "rise=1", false, hertz},
           {"depth_db", How::min, "vdb(out)"}}};
}

// The band 3.01 dB below the passband around the null, and the phase at its edges.
constexpr ExtraFigureInfo kExtraFigures[] = {
    {"lower_edge_hz", "lower -3 dB edge", ExtraMeasure::stopLowerHz, notch},
    {"upper_edge_hz", "upper -3 dB edge", ExtraMeasure::stopUpperHz, notch},
    {"bandwidth_hz", "-3 dB bandwidth", ExtraMeasure::stopBandwidthHz, notch},
    {"q", "Q", ExtraMeasure::stopQ, notch},
    {"lower_phase_deg", "lower edge phase", ExtraMeasure::stopLowerPhase, notch},
    {"upper_phase_deg", "upper edge phase", ExtraMeasure::stopUpperPhase, notch}};

}  // namespace

// Found by networkOf (network.cpp).
extern constinit const Network kTwinTNotchNetwork = {
    .kind = FilterKind::notch,
    .gain = gain,
    .twoPort = twoPort,
    .figures = kFigures,
    .figuresOf = figuresOf,
    .passband = Passband::dc,
    .loadedMeasures = kLoadedMeasures,
    .spreadParts = kSpreadParts,
    .spreadFigures = kSpreadFigures,
    .spreadFiguresOf = spreadFiguresOf,
    .passbandGainDb = passbandGainDb,
    .halfPowerLabel = "",
    .marks = kMarks,
    .summary = "notch",
    .resistorRoles = kResistorRoles,
    .parallelPair = ParallelPair{PartName::r3, PartName::r1},
    .spiceElements = kElements,
    .spiceAnalysis = spiceAnalysis,
    .extraFigures = kExtraFigures,
};

}  // namespace tolvanek
