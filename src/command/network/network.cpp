// What every network shares: the RC section's cutoff, the two-port's algebra with a source and a
// load, the list of networks, and the order the report's figures are written in.

#include "command/network/network.h"

#include <algorithm>
#include <cmath>

namespace tolvanek {

long double rcCutoffHz(long double ohms, long double farads) {
  return 1 / (kTwoPiLong * ohms * farads);
}

long double decibelsOf(long double ratio) {
  return 20 * std::log10(ratio);
}

TwoPort cascade(const TwoPort& x, const TwoPort& y) {
  return {x.a * y.a + x.b * y.c, x.a * y.b + x.b * y.d, x.c * y.a + x.d * y.c,
          x.c * y.b + x.d * y.d};
}

TwoPort seriesImpedance(Complex ohms) {
  return {1, ohms, 0, 1};
}

TwoPort shuntAdmittance(Complex siemens) {
  return {1, 0, siemens, 1};
}

Complex gainBetween(const TwoPort& n, long double sourceOhms, Complex loadSiemens) {
  return 1.0L / (n.a + n.b * loadSiemens + sourceOhms * (n.c + n.d * loadSiemens));
}

// Each defined in the kind's own file.
extern const Network kLowPassNetwork;
extern const Network kHighPassNetwork;
extern const Network kBandPassNetwork;
extern const Network kTwinTNotchNetwork;

namespace {

// Indexed by the kind.
const std::array<const Network*, 4> kNetworks = {&kLowPassNetwork, &kHighPassNetwork,
                                                 &kBandPassNetwork, &kTwinTNotchNetwork};
static_assert(kNetworks.size() == kFilterKinds.size(), "a network for every kind");

}  // namespace

const Network& networkOf(FilterKind kind) {
  return *kNetworks[static_cast<std::size_t>(kind)];
}

namespace {

std::vector<WrittenFigure> writtenFiguresOf(const Network& network) {
  const std::span<const FigureInfo> figures = network.figures;
  std::size_t lastRequested = figures.size();
  for (std::size_t i = 0; i < figures.size(); ++i) {
    if (figures[i].requested != Requested::none) lastRequested = i;
  }
  std::vector<WrittenFigure> written;
  for (std::size_t i = 0; i < figures.size(); ++i) {
    written.push_back({i, false, figures[i].key});
    if (i != lastRequested) continue;
    for (std::size_t j = 0; j <= i; ++j) {
      if (figures[j].requested != Requested::none)
        written.push_back({j, true, figures[j].errorKey});
    }
  }
  return written;
}

}  // namespace

const std::vector<WrittenFigure>& writtenFigures(const Network& network) {
  // Worked out once a kind: every report and every row of a batch writes them.
  static const std::array<std::vector<WrittenFigure>, kFilterKinds.size()> written = [] {
    std::array<std::vector<WrittenFigure>, kFilterKinds.size()> lists;
    for (const FilterKind kind : kFilterKinds) {
      lists[static_cast<std::size_t>(kind)] = writtenFiguresOf(networkOf(kind));
    }
    return lists;
  }();
  return written[static_cast<std::size_t>(network.kind)];
}

const std::vector<std::string_view>& achievedColumns() {
  static const std::vector<std::string_view> columns = [] {
    std::vector<std::string_view> keys;
    for (const FilterKind kind : kFilterKinds) {
      for (const WrittenFigure& figure : writtenFigures(networkOf(kind))) {
        if (std::find(keys.begin(), keys.end(), figure.key) == keys.end()) {
          keys.push_back(figure.key);
        }
      }
    }
    return keys;
  }();
  return columns;
}

}  // namespace tolvanek
