// The band pass's closed forms: its gain, its edges from the roots of a quadratic, its centre
// and peak.

#include "command/network/band_pass.h"

#include <cmath>

namespace tolvanek {

Complex bandPassGain(const BandPassParts& parts, long double hertz) {
  const long double t1 = parts.r1 * parts.c1;
  const long double t2 = parts.r2 * parts.c2;
  const Complex s(0, kTwoPiLong * hertz);
  return s * t2 / (1.0L + s * (t1 + t2 + parts.r1 * parts.c2) + s * s * (t1 * t2));
}

BandPassResponse bandPassResponse(const BandPassParts& parts) {
  const long double t1 = parts.r1 * parts.c1;
  const long double t2 = parts.r2 * parts.c2;
  const long double a = t1 * t2;
  const long double b = t1 + t2 + parts.r1 * parts.c2;
  // |H|^2 = w^2 t2^2 / ((1 - a w^2)^2 + b^2 w^2) peaks at w^2 = 1/a with t2 / b; it is half of
  // that where 1 - a w^2 = -+ b w, the roots of a w^2 +- b w - 1 = 0.
  const long double root = std::sqrt(b * b + 4 * a);
  const long double lowerW = 2 / (b + root);  // (root - b) / (2a) without the cancellation
  const long double upperW = (b + root) / (2 * a);
  BandPassResponse response{};
  response.lowerHz = lowerW / kTwoPiLong;
  response.upperHz = upperW / kTwoPiLong;
  response.centreHz = 1 / (kTwoPiLong * std::sqrt(a));
  response.peakGainDb = decibelsOf(t2 / b);
  response.unloadedLowerHz = rcCutoffHz(parts.r2, parts.c2);
  response.unloadedUpperHz = rcCutoffHz(parts.r1, parts.c1);
  return response;
}

namespace {

BandPassParts bandPassParts(const DesignParts& d) {
  return {d.r1, d.c1, d.r2, d.c2};
}

Complex gain(const DesignParts& parts, long double hertz) {
  return bandPassGain(bandPassParts(parts), hertz);
}

TwoPort twoPort(const DesignParts& parts, long double hertz) {
  const long double w = kTwoPiLong * hertz;
  return cascade(
      cascade(seriesImpedance(parts.r1), shuntAdmittance(Complex(0, w * parts.c1))),
      cascade(seriesImpedance(1.0L / Complex(0, w * parts.c2)), shuntAdmittance(1.0L / parts.r2)));
}

// The report's figures; the spread's are the edges and the peak gain.
enum Figure : std::size_t { lower, upper, centre, peak, unloadedLower, unloadedUpper };

constexpr FigureInfo kFigures[] = {
    {"lower_hz", "lower -3 dB edge", FigureForm::hertz, Requested::lower, "lower_error_percent"},
    {"upper_hz", "upper -3 dB edge", FigureForm::hertz, Requested::upper, "upper_error_percent"},
    {"centre_hz", "centre", FigureForm::hertz},
    {"peak_gain_db", "peak gain", FigureForm::gain},
    {"unloaded_lower_hz", "sections unloaded", FigureForm::hertz},
    {"unloaded_upper_hz", "", FigureForm::hertz, Requested::none, {}, "to "}};

void figuresOf(const DesignParts& parts, std::span<long double> values) {
  const BandPassResponse b = bandPassResponse(bandPassParts(parts));
  values[lower] = b.lowerHz, values[upper] = b.upperHz, values[centre] = b.centreHz;
  values[peak] = b.peakGainDb;
  values[unloadedLower] = b.unloadedLowerHz, values[unloadedUpper] = b.unloadedUpperHz;
}

constexpr LoadedMeasure kLoadedMeasures[] = {LoadedMeasure::halfPower,  LoadedMeasure::halfPower,
                                             LoadedMeasure::passbandHz, LoadedMeasure::passbandGain,
                                             LoadedMeasure::parts,      LoadedMeasure::parts};

constexpr PartName kSpreadParts[] = {PartName::r1, PartName::c1, PartName::r2, PartName::c2};
constexpr std::size_t kSpreadFigures[] = {lower, upper, peak};

void spreadFiguresOf(const DesignParts& parts, std::span<double> values) {
  const BandPassResponse b = bandPassResponse(bandPassParts(parts));
  values[0] = static_cast<double>(b.lowerHz), values[1] = static_cast<double>(b.upperHz);
  values[2] = static_cast<double>(b.peakGainDb);
}

double passbandGainDb(const DesignParts& parts) {
  return static_cast<double>(bandPassResponse(bandPassParts(parts)).peakGainDb);
}

constexpr PlotMarkInfo kMarks[] = {{0, "lower edge"}, {1, "upper edge"}};

// R1 with C1 sets the upper cutoff, R2 with C2 the lower.
constexpr ResistorRole kResistorRoles[] = {{PartName::r1, PartName::c1, Requested::upper},
                                           {PartName::r2, PartName::c2, Requested::lower}};

constexpr SpiceElement kElements[] = {{PartName::r1, "in", "mid"},
                                      {PartName::c1, "mid", "0"},
                                      {PartName::c2, "mid", "out"},
                                      {PartName::r2, "out", "0"}};

// An octave beyond each edge; the edges where the gain crosses 3.01 dB below the peak, the
// centre where the phase crosses 0, or, loaded, where the magnitude's slope does (a load's
// capacitance moves the peak off the phase's zero).
SpiceAnalysis spiceAnalysis(std::span<const long double> figures, long double, bool loaded) {
  using How = SpiceMeasure::How;
  const long double edge = figures[peak] + kHalfPowerDb;
  const SpiceMeasure centreMeasure =
      loaded ? SpiceMeasure{"centre_hz", How::when, "slope", 0, "fall=1", false, figures[centre]}
             : SpiceMeasure{"centre_hz", How::when, "vp(out)", 0, "fall=1", true, figures[centre]};
  return {"dec",
          10000,
          figures[lower] / 2,
          figures[upper] * 2,
          loaded ? "let slope = deriv(mag(v(out)))\n" : "",
          {{"lower_hz", How::when, "vdb(out)", edge, "rise=1", true, figures[lower]},
           {"upper_hz", How::when, "vdb(out)", edge, "fall=1", true, figures[upper]},
           centreMeasure,
           {"peak_gain_db", How::max, "vdb(out)"}}};
}

constexpr ExtraFigureInfo kExtraFigures[] = {
    {"lower_phase_deg", "lower edge phase", ExtraMeasure::phaseAt, lower},
    {"upper_phase_deg", "upper edge phase", ExtraMeasure::phaseAt, upper}};

}  // namespace

// Found by networkOf (network.cpp).
extern constinit const Network kBandPassNetwork = {
    .kind = FilterKind::bandPass,
    .gain = gain,
    .twoPort = twoPort,
    .figures = kFigures,
    .figuresOf = figuresOf,
    .passband = Passband::peak,
    .loadedMeasures = kLoadedMeasures,
    .spreadParts = kSpreadParts,
    .spreadFigures = kSpreadFigures,
    .spreadFiguresOf = spreadFiguresOf,
    .passbandGainDb = passbandGainDb,
    .halfPowerLabel = "peak -3 dB",
    .marks = kMarks,
    .summary = "edges",
    .resistorRoles = kResistorRoles,
    .parallelPair = std::nullopt,
    .spiceElements = kElements,
    .spiceAnalysis = spiceAnalysis,
    .extraFigures = kExtraFigures,
};

}  // namespace tolvanek
