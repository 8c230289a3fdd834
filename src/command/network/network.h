// The network of each filter kind behind one record: its transfer function and two-port, the
// figures the reports give and those the spread measures, the parts that vary, how the plot
// marks it, which resistor each requested frequency sets, and its SPICE elements and measures.
// One file per kind holds its record (low_pass.cpp, high_pass.cpp, band_pass.cpp,
// twin_t_notch.cpp); the design, the analysis, the plot and the formats find it by the kind and
// know no kind of their own. Everything is computed in extended precision unless said.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <numbers>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "program/filter_kind.h"

namespace tolvanek {

using Complex = std::complex<long double>;

// Written out: the web page's library gives std::numbers::pi_v<long double> only a double's
// digits.
inline constexpr long double kTwoPiLong = 2 * 3.141592653589793238462643383279502884L;
// The double of 2 pi, for what is computed in double.
inline constexpr double kTwoPi = 6.283185307179586476925286766559;

// The cutoff of a single RC section, low pass or high pass: 1 / (2 pi R C), in hertz.
long double rcCutoffHz(long double ohms, long double farads);

// Gain in decibels of a voltage ratio.
long double decibelsOf(long double ratio);

// What the network sits in: a source resistance in series with its input, and across its
// output a load resistance (none: open) and a load capacitance. With `given` the figures are
// those of the network between them, found on its loaded gain; without, the network's own.
struct Circuit {
  bool given = false;
  long double sourceOhms = 0;
  std::optional<long double> loadOhms;
  long double loadFarads = 0;

  Complex loadSiemens(long double hertz) const;
};

// The parts of a design, in ohms and farads; those a kind lacks are 0. The notch's R2 and C2
// are parts of their own here (with R1's and C1's values in a design), so that the spread can
// vary them apart. The circuit around them goes with them into every figure.
struct DesignParts {
  FilterKind kind;
  double r1 = 0, r2 = 0, r3 = 0;
  double c1 = 0, c2 = 0, c3 = 0;
  Circuit circuit = {};
};

// The field of a part's value.
constexpr double DesignParts::*partField(PartName part) {
  switch (part) {
    case PartName::r1:
      return &DesignParts::r1;
    case PartName::r2:
      return &DesignParts::r2;
    case PartName::r3:
      return &DesignParts::r3;
    case PartName::c1:
      return &DesignParts::c1;
    case PartName::c2:
      return &DesignParts::c2;
    case PartName::c3:
      break;
  }
  return &DesignParts::c3;
}

// ---- The two-port, and the circuit around it ----

// The chain matrix of a two-port at one frequency: V1 = a V2 + b I2 and I1 = c V2 + d I2, the
// output current I2 flowing into the load.
struct TwoPort {
  Complex a, b, c, d;
};

TwoPort cascade(const TwoPort& first, const TwoPort& second);
TwoPort seriesImpedance(Complex ohms);
TwoPort shuntAdmittance(Complex siemens);

// What a source and a load make of a network: the output over the source's open-circuit
// voltage, with a source resistance in series with the input and a load admittance across
// the output: 1 / (a + b Y + Rs (c + d Y)). With neither it is 1 / a, the network's own gain.
Complex gainBetween(const TwoPort& network, long double sourceOhms, Complex loadSiemens);

// ---- The figures ----

// Where a network passes most: at DC (low pass, notch), at high frequencies (high pass: there,
// or at its peak when a load capacitance takes the highest frequencies away again), or at a
// peak (band pass).
enum class Passband { dc, high, peak };

// How a figure is found on the loaded gain: a point 3.01 dB below the passband (below it for a
// lower edge or a high pass's cutoff, above it otherwise), the passband's frequency or gain,
// the least gain's frequency or depth, or a figure of the parts alone that no circuit moves.
enum class LoadedMeasure { halfPower, passbandHz, passbandGain, minimumHz, minimumGain, parts };

enum class FigureForm {
  hertz,  // a frequency
  gain,   // a gain in dB
  depth,  // a depth in dB, which may be an exact null
};

// The frequency asked for that a figure should meet.
enum class Requested { none, cutoff, lower, upper };

struct FigureInfo {
  std::string_view key;    // "lower_hz": the JSON's and the CSV's name
  std::string_view title;  // "lower -3 dB edge": the text's
  FigureForm form;
  Requested requested = Requested::none;
  std::string_view errorKey = {};   // "lower_error_percent": its error from the request
  std::string_view joinsLine = {};  // text: written on the line before, after these words
};

// ---- The plot and the alternatives ----

// A mark of the achieved figures on the plot: `figure` is a place in the spread's figures;
// the label gives the frequency and its error from the request, or, with `depth`, the figure
// at that place (the notch's depth).
struct PlotMarkInfo {
  std::size_t figure;
  std::string_view label;  // "lower edge"
  std::optional<std::size_t> depth = std::nullopt;
};

// A resistor that sets a section's frequency with a capacitor: its exact value is
// share / (2 pi f C), share 1 but for the notch's R3, half of R1.
struct ResistorRole {
  PartName resistor;
  PartName capacitor;
  Requested frequency;
  double share = 1;
};

// A part that two of another part in parallel make ("R3 as two R1 in parallel").
struct ParallelPair {
  PartName part;
  PartName of;
};

// ---- SPICE ----

struct SpiceElement {
  PartName part;
  std::string_view from, to;  // nodes: in, out, 0 and the network's own
};

// One measure of the netlist: `.meas ac NAME when SIGNAL=LEVEL CROSSING` (or `min`/`max`
// SIGNAL) when `stated`, and, for a figure the report gives, a check in the control block of
// how far ngspice's frequency where the condition holds lies from the report's, in ppm.
struct SpiceMeasure {
  enum class How { when, min, max };
  std::string_view name;  // "lower_hz"
  How how;
  std::string_view signal;  // "vdb(out)", "vp(out)", "slope"
  long double level = 0;
  std::string_view crossing = {};  // "rise=1", "fall=1" or none
  bool stated = true;
  std::optional<long double> reported = std::nullopt;
};

struct SpiceAnalysis {
  std::string_view spacing;  // "dec" or "lin"
  int points;
  long double from, to;      // hertz
  std::string_view prelude;  // control lines before the checks
  std::vector<SpiceMeasure> measures;
};

// -3.0103 dB: the half-power level, 10 log10(1/2).
inline constexpr long double kHalfPowerDb = -3.01029995663981195214L;

// ---- The further figures ----

// How one of the further figures is found on the network's response in its circuit: the phase
// at one of its `figures`; around its least gain, the two points 3.01 dB below the passband
// (and the phase there), the width between them and the least's frequency over that width;
// or a time of the step response: 10 % to 90 % of its final value, or, where it settles back
// to 0, from 90 % down to 10 % of the peak it reaches first.
enum class ExtraMeasure {
  phaseAt,
  stopLowerHz,
  stopUpperHz,
  stopLowerPhase,
  stopUpperPhase,
  stopBandwidthHz,
  stopQ,
  riseTime,
  fallTime,
};

struct ExtraFigureInfo {
  std::string_view key;    // "cutoff_phase_deg": the JSON's and the CSV's name
  std::string_view title;  // "cutoff phase": the text's
  ExtraMeasure measure;
  std::size_t figure = 0;  // phaseAt: the place in `figures`
};

// ---- The record ----

struct Network {
  FilterKind kind;
  // H(j 2 pi f) with an ideal source and an open output, and the network as a two-port for a
  // source and a load around it.
  Complex (*gain)(const DesignParts& parts, long double hertz);
  TwoPort (*twoPort)(const DesignParts& parts, long double hertz);

  // The report's figures in the order written, and their values from the parts, exactly.
  std::span<const FigureInfo> figures;
  void (*figuresOf)(const DesignParts& parts, std::span<long double> values);
  // With a circuit: where it passes, and how each of `figures` is found on the loaded gain.
  Passband passband;
  std::span<const LoadedMeasure> loadedMeasures;

  // The spread: the parts that vary in the order drawn, and the places in `figures` of what
  // it measures, computed fast enough for a million draws (in that order).
  std::span<const PartName> spreadParts;
  std::span<const std::size_t> spreadFigures;
  void (*spreadFiguresOf)(const DesignParts& parts, std::span<double> values);

  // The plot: the passband's level (dB) and the label of the half-power line 3.01 dB under
  // it (none: no line), and the achieved figures' marks.
  double (*passbandGainDb)(const DesignParts& parts);
  std::string_view halfPowerLabel;
  std::span<const PlotMarkInfo> marks;

  // The shell's words before the requested figures: "edges" 250 Hz "to" 4 kHz.
  std::string_view summary;

  // The alternatives: the resistors chosen against the request, and a part as a pair.
  std::span<const ResistorRole> resistorRoles;
  std::optional<ParallelPair> parallelPair;

  // The netlist: the elements in order, and the sweep and measures around the report's
  // figures (`figures` in the order of `figures` above) for a passband at `passbandDb`; with
  // `loaded`, where a source and a load may have moved the peak off the phase's zero.
  std::span<const SpiceElement> spiceElements;
  SpiceAnalysis (*spiceAnalysis)(std::span<const long double> figures, long double passbandDb,
                                 bool loaded);

  // The further figures, in the order written (extra_figures.cpp finds them).
  std::span<const ExtraFigureInfo> extraFigures = {};
};

// The kind's network, from the list in network.cpp.
const Network& networkOf(FilterKind kind);

// The report's figures as written: each figure, and after the last one with a requested
// frequency the errors of all of them. `error` marks the error of figure `figure`.
struct WrittenFigure {
  std::size_t figure;
  bool error;
  std::string_view key;
};
const std::vector<WrittenFigure>& writtenFigures(const Network& network);

// Every kind's written keys, each once, in the order of the kinds: the CSV's columns.
const std::vector<std::string_view>& achievedColumns();

// ---- The network in its circuit (loaded_figures.cpp) ----

// The gain of the parts' network between the parts' source and load.
Complex loadedGain(const DesignParts& parts, long double hertz);

// The figures of a network in its circuit, found on the loaded gain for every network alike.
struct LoadedFigures {
  std::array<long double, 8> values{};  // in the order of the network's `figures`
  long double passbandHz = 0;           // 0 for DC, infinity for the high-frequency limit
  long double passbandGainDb = 0;
  // At the passband's frequency: what the network's output looks like from the load (with the
  // source at its input), the load itself, and what its input looks like from the source (with
  // the load at its output); infinity for an open.
  long double outputOhms = 0, loadOhms = 0, inputOhms = 0;
  long double sourceOhms = 0;
};
LoadedFigures loadedFiguresOf(const DesignParts& parts);

// The figures of `parts`: the network's own without a circuit, the loaded ones with one.
void figuresInCircuit(const DesignParts& parts, std::span<long double> values);

}  // namespace tolvanek
