// The response plot of a design: magnitude (dB) over phase (degrees) against a logarithmic
// frequency axis of whole decades, at least one decade beyond the design's frequencies on each
// side, with the requested and achieved frequencies marked and, with the spread, the band the
// magnitude keeps over every corner of the parts (and the nominal parts) shaded; on request the
// step response under them, against a linear time axis from the step until it has settled.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "command/analysis/design_spread.h"
#include "command/analysis/plot_scene.h"

namespace tolvanek {

// H(j 2 pi f) of the design's network with an ideal source and an open output.
std::complex<double> responseOf(const DesignParts& design, double hertz);

struct PlotMark {
  double hertz;
  std::string label;  // drawn beside the mark, e.g. "requested 60 Hz"
  bool requested;     // requested marks are red and dashed, achieved ones green and solid
};

struct ResponsePlotRequest {
  std::string title;
  DesignParts design;
  std::vector<PlotMark> marks;  // the axis spans these frequencies and a decade more each way
  // Resistor and capacitor tolerances (fractions) of the shaded band; none without the spread.
  std::optional<std::pair<double, double>> spread;
  std::string subtitle;  // a second, grey line under the title; may be empty
  // The step response as a third panel under the phase.
  bool step = false;
};

// Where things go: the two panels' rectangles and the scales that map onto them.
class PlotAxes {
 public:
  static constexpr int kWidth = 800, kHeight = 640;
  static constexpr double kLeft = 80, kRight = 770;  // both panels share the frequency axis
  static constexpr double kMagnitudeTop = 60, kMagnitudeBottom = 330;
  static constexpr double kPhaseTop = 370, kPhaseBottom = 570;
  // With the step response: its panel under the frequency axis, on a time axis of its own.
  static constexpr int kStepHeight = 910;
  static constexpr double kStepTop = 660, kStepBottom = 840;

  PlotAxes(int firstDecade, int lastDecade, double topDb, double bottomDb, double phaseLimit);

  int firstDecade() const { return firstDecade_; }  // the axis runs from 10^first to 10^last Hz
  int lastDecade() const { return lastDecade_; }
  double topDb() const { return topDb_; }
  double bottomDb() const { return bottomDb_; }
  double phaseLimit() const { return phaseLimit_; }  // the phase axis runs from -limit to +limit

  double xOf(double hertz) const;
  double hertzAt(double x) const;
  // Magnitudes below the axis are drawn on its bottom line.
  double magnitudeYOf(double decibels) const;
  double phaseYOf(double degrees) const;

 private:
  int firstDecade_, lastDecade_;
  double topDb_, bottomDb_, phaseLimit_;
};

// The axes the plot of this request uses: whole decades, the magnitude in tens of dB from at
// least 0 dB down to the curve's lowest at the pixel columns and the marked frequencies (no
// deeper than -120 dB), the phase to +-90 degrees when it stays there and +-180 otherwise.
PlotAxes axesFor(const ResponsePlotRequest& request);

PlotScene responsePlot(const ResponsePlotRequest& request);

}  // namespace tolvanek
