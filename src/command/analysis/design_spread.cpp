#include "command/analysis/design_spread.h"

#include "command/analysis/notch_search.h"

namespace tolvanek {

SpreadModel spreadModelOf(const DesignParts& d, double resistorTolerance,
                          double capacitorTolerance) {
  SpreadModel model;
  const auto resistor = [&](double v) { return TolerancedPart{v, resistorTolerance}; };
  const auto capacitor = [&](double v) { return TolerancedPart{v, capacitorTolerance}; };
  switch (d.kind) {
    case FilterKind::lowPass:
    case FilterKind::highPass:
      model.parts = {resistor(d.r1), capacitor(d.c1)};
      model.partNames = {PartName::r1, PartName::c1};
      model.figureNames = {"cutoff_hz"};
      model.evaluate = [](std::span<const double> v, std::span<double> f) {
        f[0] = static_cast<double>(rcCutoffHz(v[0], v[1]));
      };
      break;
    case FilterKind::bandPass:
      model.parts = {resistor(d.r1), capacitor(d.c1), resistor(d.r2), capacitor(d.c2)};
      model.partNames = {PartName::r1, PartName::c1, PartName::r2, PartName::c2};
      model.figureNames = {"lower_hz", "upper_hz", "peak_gain_db"};
      model.evaluate = [](std::span<const double> v, std::span<double> f) {
        const BandPassResponse b = bandPassResponse({v[0], v[1], v[2], v[3]});
        f[0] = static_cast<double>(b.lowerHz), f[1] = static_cast<double>(b.upperHz);
        f[2] = static_cast<double>(b.peakGainDb);
      };
      break;
    case FilterKind::notch:
      model.parts = {resistor(d.r1),  resistor(d.r2),  resistor(d.r3),
                     capacitor(d.c1), capacitor(d.c2), capacitor(d.c3)};
      model.partNames = {kPartNames.begin(), kPartNames.end()};
      model.figureNames = {"notch_hz", "depth_db"};
      model.evaluate = [](std::span<const double> v, std::span<double> f) {
        const NotchResponse n = quickNotchResponse({v[0], v[1], v[2], v[3], v[4], v[5]});
        f[0] = static_cast<double>(n.notchHz), f[1] = static_cast<double>(n.depthDb);
      };
      break;
  }
  return model;
}

DesignParts withValues(const DesignParts& d, std::span<const double> v) {
  DesignParts out = d;
  switch (d.kind) {
    case FilterKind::lowPass:
    case FilterKind::highPass:
      out.r1 = v[0], out.c1 = v[1];
      break;
    case FilterKind::bandPass:
      out.r1 = v[0], out.c1 = v[1], out.r2 = v[2], out.c2 = v[3];
      break;
    case FilterKind::notch:
      out.r1 = v[0], out.r2 = v[1], out.r3 = v[2], out.c1 = v[3], out.c2 = v[4], out.c3 = v[5];
      break;
  }
  return out;
}

}  // namespace tolvanek
