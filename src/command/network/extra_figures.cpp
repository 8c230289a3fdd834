// The further figures of any network, led by the measures its record lists, and its response at
// a complex frequency and in time.

#include "command/network/extra_figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "command/network/sign_change.h"

namespace tolvanek {
namespace {

constexpr long double kPi = kTwoPiLong / 2;  // not pi_v: the web page's has a double's digits

// The frequency past `from` (going up with `factor` above 1, down below it) where the squared
// gain, below `level` at `from`, comes back up to it: steps by `factor` to bracket it, then the
// crossing in log f. None when it stays below for 200 steps.
std::optional<long double> levelRegained(const DesignParts& parts, long double from,
                                         long double level, long double factor) {
  const auto above = [&](long double x) {
    return std::norm(responseAt(parts, std::exp(x))) / level - 1;
  };
  long double inside = from;
  for (int i = 0; i < 200; ++i) {
    const long double outside = inside * factor;
    if (std::norm(responseAt(parts, outside)) >= level) {
      return std::exp(signChange(above, std::log(outside), std::log(inside)));
    }
    inside = outside;
  }
  return std::nullopt;
}

// The step response sampled on a logarithmic grid of times, for the searches in time.
constexpr long double kTimeStep = 1.25L;

// The first time from `start` on, stepping by kTimeStep, where `above(t)` turns to 0 or below;
// none within 60 decades.
template <typename Function>
std::optional<long double> firstTimeBelow(const Function& above, long double start) {
  long double t = start;
  if (above(t) <= 0) return t;
  for (int i = 0; i < 620; ++i) {
    const long double next = t * kTimeStep;
    if (above(next) <= 0) return signChange(above, t, next);
    t = next;
  }
  return std::nullopt;
}

// 10 % to 90 % of the final value, which the response rises to from 0.
std::optional<long double> riseSeconds(const DesignParts& parts, long double tau) {
  const long double final = gainAtS(parts, 0).real();
  if (!(final > 0)) return std::nullopt;
  const auto until = [&](long double share) {
    return firstTimeBelow([&](long double t) { return share * final - stepResponse(parts, t); },
                          tau * 1e-6L);
  };
  const auto t10 = until(0.1L), t90 = until(0.9L);
  if (!t10 || !t90) return std::nullopt;
  return *t90 - *t10;
}

// 90 % down to 10 % of the peak the response reaches first, where it settles back to 0: the
// peak is its jump at the step itself when it only falls from there.
std::optional<long double> fallSeconds(const DesignParts& parts, long double tau) {
  const long double first = tau * 1e-9L;
  long double peakAt = first, peak = stepResponse(parts, first);
  int peakIndex = 0;
  long double t = first;
  for (int i = 1; i <= 130; ++i) {
    t *= kTimeStep;
    const long double y = stepResponse(parts, t);
    if (y > peak) peak = y, peakAt = t, peakIndex = i;
  }
  if (peakIndex == 0) {
    // Falling from the start: the jump is the gain at an infinite frequency.
    peak = gainAtS(parts, Complex(1e15L / tau, 0)).real();
  } else {
    // A golden-section search between the grid points beside the greatest.
    long double low = peakAt / kTimeStep, high = peakAt * kTimeStep;
    const long double ratio = (std::sqrt(5.0L) - 1) / 2;
    for (int i = 0; i < 100 && high - low > 1e-15L * high; ++i) {
      const long double x1 = high - ratio * (high - low), x2 = low + ratio * (high - low);
      if (stepResponse(parts, x1) > stepResponse(parts, x2)) {
        high = x2;
      } else {
        low = x1;
      }
    }
    peakAt = (low + high) / 2;
    peak = stepResponse(parts, peakAt);
  }
  if (!(peak > 0)) return std::nullopt;
  const auto until = [&](long double share) {
    return firstTimeBelow([&](long double x) { return stepResponse(parts, x) - share * peak; },
                          peakIndex == 0 ? first : peakAt);
  };
  const auto t90 = until(0.9L), t10 = until(0.1L);
  if (!t90 || !t10) return std::nullopt;
  return *t10 - *t90;
}

// The figures of the parts as the report gives them, and the passband's gain.
struct OwnFigures {
  std::array<long double, 8> values{};
  long double passbandGainDb = 0;
};

OwnFigures ownFiguresOf(const DesignParts& parts) {
  const Network& network = networkOf(parts.kind);
  OwnFigures own;
  if (parts.circuit.given) {
    const LoadedFigures loaded = loadedFiguresOf(parts);
    own.values = loaded.values;
    own.passbandGainDb = loaded.passbandGainDb;
  } else {
    network.figuresOf(parts, std::span(own.values).first(network.figures.size()));
    own.passbandGainDb = network.passbandGainDb(parts);
  }
  return own;
}

// The two points 3.01 dB below the passband on either side of the least gain at `least`.
struct StopBand {
  std::optional<long double> lower, upper;
};

StopBand stopBandOf(const DesignParts& parts, long double least, long double passbandGainDb) {
  const long double level = std::pow(10.0L, passbandGainDb / 10) / 2;
  if (std::norm(responseAt(parts, least)) >= level) return {};
  return {levelRegained(parts, least, level, 0.5L), levelRegained(parts, least, level, 2.0L)};
}

}  // namespace

Complex gainAtS(const DesignParts& parts, Complex s) {
  // The nodes of the elements but ground, and the point held at 1 V: the input itself, or,
  // behind a source resistance, the source's own node.
  constexpr int kGround = -1, kSource = -2;
  constexpr std::size_t kMostNodes = 6;
  const bool behindSource = parts.circuit.sourceOhms > 0;
  std::array<std::string_view, kMostNodes> names{};
  std::size_t count = 0;
  const auto nodeOf = [&](std::string_view name) -> int {
    if (name == "0") return kGround;
    if (name == "in" && !behindSource) return kSource;
    for (std::size_t i = 0; i < count; ++i) {
      if (names[i] == name) return static_cast<int>(i);
    }
    names[count] = name;
    return static_cast<int>(count++);
  };
  std::array<std::array<Complex, kMostNodes>, kMostNodes> y{};
  std::array<Complex, kMostNodes> current{};
  const auto stamp = [&](int a, int b, Complex admittance) {
    for (const auto& [node, other] : {std::pair{a, b}, std::pair{b, a}}) {
      if (node < 0) continue;
      const auto n = static_cast<std::size_t>(node);
      y[n][n] += admittance;
      if (other >= 0) y[n][static_cast<std::size_t>(other)] -= admittance;
      if (other == kSource) current[n] += admittance;  // from the 1 V of the held point
    }
  };
  const int out = nodeOf("out");
  for (const SpiceElement& element : networkOf(parts.kind).spiceElements) {
    const long double value = parts.*partField(element.part);
    stamp(nodeOf(element.from), nodeOf(element.to),
          isResistor(element.part) ? Complex(1 / value) : s * value);
  }
  if (behindSource) stamp(kSource, nodeOf("in"), 1 / parts.circuit.sourceOhms);
  const long double loadSiemens = parts.circuit.loadOhms ? 1 / *parts.circuit.loadOhms : 0;
  stamp(out, kGround, loadSiemens + s * parts.circuit.loadFarads);

  // Gaussian elimination with partial pivoting.
  for (std::size_t k = 0; k < count; ++k) {
    std::size_t pivot = k;
    for (std::size_t i = k + 1; i < count; ++i) {
      if (std::norm(y[i][k]) > std::norm(y[pivot][k])) pivot = i;
    }
    std::swap(y[k], y[pivot]);
    std::swap(current[k], current[pivot]);
    for (std::size_t i = k + 1; i < count; ++i) {
      const Complex factor = y[i][k] / y[k][k];
      for (std::size_t j = k; j < count; ++j) y[i][j] -= factor * y[k][j];
      current[i] -= factor * current[k];
    }
  }
  std::array<Complex, kMostNodes> v{};
  for (std::size_t k = count; k-- > 0;) {
    Complex sum = current[k];
    for (std::size_t j = k + 1; j < count; ++j) sum -= y[k][j] * v[j];
    v[k] = sum / y[k][k];
  }
  return v[static_cast<std::size_t>(out)];
}

Complex responseAt(const DesignParts& parts, long double hertz) {
  return parts.circuit.given ? loadedGain(parts, hertz) : networkOf(parts.kind).gain(parts, hertz);
}

long double phaseDegrees(Complex gain) {
  return std::arg(gain) * 180 / kPi;
}

namespace {

// The fixed Talbot contour of M points: its error falls as 10^(-0.6 M) while the sum's rounding
// grows with M; 24 points keep both near 1e-12 in long double. The k-th point is s = z_k / t,
// with z_k = (2M/5) theta (cot theta + i), theta = k pi / M, so that its weight
// exp(z_k) (1 + i sigma(theta)) is the same for every t: worked out once.
constexpr int kTalbotPoints = 24;

struct TalbotPoint {
  Complex z;
  Complex weight;
};

const std::array<TalbotPoint, kTalbotPoints>& talbotPoints() {
  static const std::array<TalbotPoint, kTalbotPoints> points = [] {
    std::array<TalbotPoint, kTalbotPoints> p{};
    const long double scale = 2.0L * kTalbotPoints / 5;
    p[0] = {Complex(scale, 0), Complex(std::exp(scale) / 2, 0)};
    for (int k = 1; k < kTalbotPoints; ++k) {
      const long double theta = k * kPi / kTalbotPoints;
      const long double cot = std::cos(theta) / std::sin(theta);
      const long double sigma = theta + (theta * cot - 1) * cot;
      const Complex z = scale * theta * Complex(cot, 1);
      p[static_cast<std::size_t>(k)] = {z, std::exp(z) * Complex(1, sigma)};
    }
    return p;
  }();
  return points;
}

}  // namespace

long double stepResponse(const DesignParts& parts, long double seconds) {
  if (!(seconds > 0)) return 0;  // before the step, and at it, the output is still 0
  long double sum = 0;
  for (const TalbotPoint& point : talbotPoints()) {
    const Complex s = point.z / seconds;
    sum += (point.weight * (gainAtS(parts, s) / s)).real();
  }
  return 2 * sum / (5 * seconds);  // r / M, r = 2M / (5 t)
}

std::vector<std::optional<long double>> extraFiguresOf(const DesignParts& parts) {
  const Network& network = networkOf(parts.kind);
  const OwnFigures own = ownFiguresOf(parts);
  std::vector<std::optional<long double>> values;
  std::optional<StopBand> band;
  const auto bandAround = [&](std::size_t figure) -> const StopBand& {
    if (!band) band = stopBandOf(parts, own.values[figure], own.passbandGainDb);
    return *band;
  };
  const auto phaseAt = [&](std::optional<long double> hertz) -> std::optional<long double> {
    if (!hertz) return std::nullopt;
    return phaseDegrees(responseAt(parts, *hertz));
  };
  for (const ExtraFigureInfo& info : network.extraFigures) {
    const long double figure = own.values[info.figure];
    std::optional<long double> value;
    switch (info.measure) {
      case ExtraMeasure::phaseAt:
        value = phaseAt(figure);
        break;
      case ExtraMeasure::stopLowerHz:
        value = bandAround(info.figure).lower;
        break;
      case ExtraMeasure::stopUpperHz:
        value = bandAround(info.figure).upper;
        break;
      case ExtraMeasure::stopLowerPhase:
        value = phaseAt(bandAround(info.figure).lower);
        break;
      case ExtraMeasure::stopUpperPhase:
        value = phaseAt(bandAround(info.figure).upper);
        break;
      case ExtraMeasure::stopBandwidthHz:
      case ExtraMeasure::stopQ: {
        const StopBand& b = bandAround(info.figure);
        if (!b.lower || !b.upper) break;
        const long double width = *b.upper - *b.lower;
        value = info.measure == ExtraMeasure::stopQ ? figure / width : width;
        break;
      }
      case ExtraMeasure::riseTime:
        value = riseSeconds(parts, 1 / (kTwoPiLong * figure));
        break;
      case ExtraMeasure::fallTime:
        value = fallSeconds(parts, 1 / (kTwoPiLong * figure));
        break;
    }
    values.push_back(value);
  }
  return values;
}

long double settlingSeconds(const DesignParts& parts) {
  const Network& network = networkOf(parts.kind);
  const OwnFigures own = ownFiguresOf(parts);
  long double lowest = std::numeric_limits<long double>::infinity();
  for (std::size_t i = 0; i < network.figures.size(); ++i) {
    if (network.figures[i].form == FigureForm::hertz && own.values[i] > 0) {
      lowest = std::min(lowest, own.values[i]);
    }
  }
  for (const ExtraFigureInfo& info : network.extraFigures) {
    if (info.measure != ExtraMeasure::stopLowerHz) continue;
    const StopBand band = stopBandOf(parts, own.values[info.figure], own.passbandGainDb);
    if (band.lower) lowest = std::min(lowest, *band.lower);
  }
  return 5 / (kTwoPiLong * lowest);
}

}  // namespace tolvanek
