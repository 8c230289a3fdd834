// The figures of any network between a source and a load: one search on the loaded gain for
// every network, led by the network's passband and its figures' measures. The network's own
// figures place the search; the loaded ones need not lie near them.

#include <algorithm>
#include <cmath>
#include <limits>

#include "command/network/network.h"
#include "command/network/sign_change.h"

namespace tolvanek {

Complex Circuit::loadSiemens(long double hertz) const {
  const long double conductance = loadOhms ? 1 / *loadOhms : 0;
  return {conductance, kTwoPiLong * hertz * loadFarads};
}

Complex loadedGain(const DesignParts& parts, long double hertz) {
  const Network& network = networkOf(parts.kind);
  return gainBetween(network.twoPort(parts, hertz), parts.circuit.sourceOhms,
                     parts.circuit.loadSiemens(hertz));
}

namespace {

constexpr long double kInfinity = std::numeric_limits<long double>::infinity();
// How far from the network's own frequency its DC and its high-frequency limit are taken: a
// capacitor's admittance there changes the gain by about 1e-24, below long double's step.
constexpr long double kLimitRatio = 1e12L;

long double squaredGain(const DesignParts& parts, long double hertz) {
  return std::norm(loadedGain(parts, hertz));
}

// The least (or, with `most`, the greatest) squared gain between a and b (log hertz), by a
// golden-section search to `tolerance` in log f.
long double goldenSearch(const DesignParts& parts, long double low, long double high, bool most,
                         long double tolerance) {
  const auto value = [&](long double x) {
    const long double g = squaredGain(parts, std::exp(x));
    return most ? -g : g;
  };
  const long double ratio = (std::sqrt(5.0L) - 1) / 2;
  long double x1 = high - ratio * (high - low), x2 = low + ratio * (high - low);
  long double f1 = value(x1), f2 = value(x2);
  while (high - low > tolerance) {
    if (f1 < f2) {
      high = x2, x2 = x1, f2 = f1;
      x1 = high - ratio * (high - low);
      f1 = value(x1);
    } else {
      low = x1, x1 = x2, f1 = f2;
      x2 = low + ratio * (high - low);
      f2 = value(x2);
    }
  }
  return std::exp((low + high) / 2);
}

// The extreme of the squared gain (the network's one peak or dip): a walk from `around` along a
// logarithmic grid, 40 points a decade, while it keeps rising (or falling), at most 8 decades
// either way, then a golden-section search between the grid points beside the best.
long double extremeHz(const DesignParts& parts, long double around, bool most,
                      long double tolerance) {
  const long double step = std::log(10.0L) / 40;
  const auto better = [most](long double a, long double b) { return most ? a > b : a < b; };
  const long double start = std::log(around);
  long double best = squaredGain(parts, around);
  int at = 0;
  for (const int direction : {1, -1}) {
    if (at != 0) break;  // the first direction found the way
    for (int i = 1; i <= 320; ++i) {
      const long double g = squaredGain(parts, std::exp(start + direction * i * step));
      if (!better(g, best)) break;
      best = g;
      at = direction * i;
    }
  }
  return goldenSearch(parts, start + (at - 1) * step, start + (at + 1) * step, most, tolerance);
}

// Where the squared gain falls through `level` going from `from` (where it lies above the level,
// or is moved until it does) upwards, or downwards with `down`: doubling steps to bracket it,
// then the Illinois method on the logarithms of the gain and the frequency.
long double halfPowerHz(const DesignParts& parts, long double from, long double level, bool down) {
  const long double factor = down ? 0.5L : 2.0L;
  for (int i = 0; i < 200 && squaredGain(parts, from) < level; ++i) from /= factor;
  long double inside = from, outside = from * factor;
  for (int i = 0; i < 400 && squaredGain(parts, outside) >= level; ++i) {
    inside = outside;
    outside *= factor;
  }
  const long double logLevel = std::log(level);
  const auto above = [&](long double x) {
    return std::log(squaredGain(parts, std::exp(x))) - logLevel;
  };
  return std::exp(signChange(above, std::log(inside), std::log(outside)));
}

long double magnitudeOhms(Complex impedance) {
  const long double m = std::abs(impedance);
  return std::isfinite(m) ? m : kInfinity;
}

}  // namespace

LoadedFigures loadedFiguresOf(const DesignParts& parts) {
  const Network& network = networkOf(parts.kind);
  // The network's own frequency, which places the searches: the geometric mean of its requested
  // figures, as the spread computes them (fast).
  std::array<double, 8> quick{};
  network.spreadFiguresOf(parts, std::span(quick).first(network.spreadFigures.size()));
  long double logSum = 0;
  int count = 0;
  for (std::size_t i = 0; i < network.spreadFigures.size(); ++i) {
    if (network.figures[network.spreadFigures[i]].requested == Requested::none) continue;
    logSum += std::log(static_cast<long double>(quick[i]));
    ++count;
  }
  const long double reference = std::exp(logSum / count);

  LoadedFigures loaded;
  long double passbandAt = 0;  // where the passband's gain is evaluated
  const bool limit = network.passband == Passband::dc ||
                     (network.passband == Passband::high && parts.circuit.loadFarads == 0);
  if (limit) {
    const bool dc = network.passband == Passband::dc;
    passbandAt = dc ? reference / kLimitRatio : reference * kLimitRatio;
    loaded.passbandHz = dc ? 0 : kInfinity;
  } else {
    // The peak is flat: its gain is found to the last digit long before its place.
    passbandAt = extremeHz(parts, reference, true, 1e-10L);
    loaded.passbandHz = passbandAt;
  }
  const long double passband = squaredGain(parts, passbandAt);
  loaded.passbandGainDb = 10 * std::log10(passband);

  std::optional<long double> minimum;
  for (std::size_t i = 0; i < network.figures.size(); ++i) {
    const FigureInfo& figure = network.figures[i];
    switch (network.loadedMeasures[i]) {
      case LoadedMeasure::halfPower: {
        const bool down =
            figure.requested == Requested::lower ||
            (figure.requested == Requested::cutoff && network.passband == Passband::high);
        const long double from = limit ? reference : passbandAt;
        loaded.values[i] = halfPowerHz(parts, from, passband / 2, down);
        break;
      }
      case LoadedMeasure::passbandHz:
        loaded.values[i] = loaded.passbandHz;
        break;
      case LoadedMeasure::passbandGain:
        loaded.values[i] = loaded.passbandGainDb;
        break;
      case LoadedMeasure::minimumHz:
      case LoadedMeasure::minimumGain:
        if (!minimum) minimum = extremeHz(parts, reference, false, 1e-13L);
        loaded.values[i] = network.loadedMeasures[i] == LoadedMeasure::minimumHz
                               ? *minimum
                               : decibelsOf(std::abs(loadedGain(parts, *minimum)));
        break;
      case LoadedMeasure::parts: {
        std::array<long double, 8> own{};
        network.figuresOf(parts, std::span(own).first(network.figures.size()));
        loaded.values[i] = own[i];
        break;
      }
    }
  }

  // Seen from the load with the source at the input, and from the source with the load on.
  const TwoPort t = network.twoPort(parts, passbandAt);
  const long double rs = parts.circuit.sourceOhms;
  const Complex y = parts.circuit.loadSiemens(passbandAt);
  loaded.outputOhms = magnitudeOhms((t.b + rs * t.d) / (t.a + rs * t.c));
  loaded.inputOhms = magnitudeOhms((t.a + t.b * y) / (t.c + t.d * y));
  loaded.loadOhms = std::abs(y) == 0 ? kInfinity : 1 / std::abs(y);
  loaded.sourceOhms = rs;
  return loaded;
}

void figuresInCircuit(const DesignParts& parts, std::span<long double> values) {
  const Network& network = networkOf(parts.kind);
  if (!parts.circuit.given) {
    network.figuresOf(parts, values);
    return;
  }
  const LoadedFigures loaded = loadedFiguresOf(parts);
  std::copy_n(loaded.values.begin(), network.figures.size(), values.begin());
}

}  // namespace tolvanek
