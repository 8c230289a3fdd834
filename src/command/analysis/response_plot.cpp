#include "command/analysis/response_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "command/network/extra_figures.h"
#include "command/number_text.h"

namespace tolvanek {
namespace {

constexpr Colour kInk{0, 0, 0};
constexpr Colour kGrid{200, 200, 200};
constexpr Colour kMinorGrid{232, 232, 232};
constexpr Colour kMagnitude{31, 78, 156};
constexpr Colour kPhase{122, 62, 157};
constexpr Colour kBand{120, 170, 230};
constexpr Colour kRequested{200, 30, 30};
constexpr Colour kAchieved{30, 140, 50};

constexpr double kDegrees = 57.295779513082320876798154814105;

double decibels(double magnitude) {
  return 20 * std::log10(magnitude);
}

// One point per pixel column of the panels.
std::vector<double> columnFrequencies(const PlotAxes& axes) {
  std::vector<double> hertz;
  for (double x = PlotAxes::kLeft; x <= PlotAxes::kRight; x += 1) hertz.push_back(axes.hertzAt(x));
  return hertz;
}

std::vector<double> axisFrequencies(int first, int last) {
  std::vector<double> hertz;
  const int columns = static_cast<int>(PlotAxes::kRight - PlotAxes::kLeft);
  for (int i = 0; i <= columns; ++i) {
    hertz.push_back(std::pow(10.0, first + (last - first) * static_cast<double>(i) / columns));
  }
  return hertz;
}

// The lowest and highest magnitude (dB) over every corner of the parts and the nominal parts at
// each frequency. The nominal notch is deeper than any corner's near its null.
// Each frequency stands for the pixel column around it, `spacing` (a frequency ratio) wide: every
// corner is evaluated at five points across it, so that a corner's null between two columns
// still reaches the band instead of leaving a notch of teeth.
std::vector<std::pair<double, double>> bandOf(const ResponsePlotRequest& request,
                                              const std::vector<double>& hertz, double spacing) {
  std::vector<std::pair<double, double>> band;
  for (double f : hertz) {
    const double db = decibels(std::abs(responseOf(request.design, f)));
    band.push_back({db, db});
  }
  const SpreadModel model =
      spreadModelOf(request.design, request.spread->first, request.spread->second);
  worstCase(
      model.parts, 0, [](std::span<const double>, std::span<double>) {},
      [&](unsigned, std::span<const double> values, std::span<const double>) {
        const DesignParts corner = withValues(request.design, values);
        const double quarter = std::pow(spacing, 0.25);
        for (std::size_t i = 0; i < hertz.size(); ++i) {
          for (double f = hertz[i] / (quarter * quarter), step = 0; step < 5;
               ++step, f *= quarter) {
            const double db = decibels(std::abs(responseOf(corner, f)));
            band[i].first = std::min(band[i].first, db);
            band[i].second = std::max(band[i].second, db);
          }
        }
      });
  return band;
}

std::string decadeText(int decade) {
  return hertzText(std::pow(10.0, decade));
}

// A label's white ground, in pixels.
struct LabelBox {
  double left, top, right, bottom;
  bool overlaps(const LabelBox& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
};

PlotLine straight(double x1, double y1, double x2, double y2, Colour colour, double width = 1,
                  double dash = 0) {
  return PlotLine{{{x1, y1}, {x2, y2}}, colour, width, dash, ""};
}

constexpr Colour kReference{110, 110, 110};

// The level 3.01 dB below the passband where the cutoffs and the band pass's edges lie; none
// for a network without that line (the notch, whose marks are its null).
std::optional<double> halfPowerDb(const DesignParts& d) {
  constexpr double kHalfPower = -3.0102999566398120;  // 10 log10(1/2)
  const Network& network = networkOf(d.kind);
  if (network.halfPowerLabel.empty()) return std::nullopt;
  if (d.circuit.given) return static_cast<double>(loadedFiguresOf(d).passbandGainDb) + kHalfPower;
  return network.passbandGainDb(d) + kHalfPower;
}

// The labels of the magnitude panel, each on a white ground 16 pixels high: placed one by one
// where the ground stays inside the panel and clear of the grounds before it, of the nominal
// curve and of the other marks' lines, giving up the lines and then the curve where the panel
// has no such room.
class LabelLayout {
 public:
  LabelLayout(const PlotAxes& axes, const ResponsePlotRequest& request) : request_(request) {
    for (double x = PlotAxes::kLeft; x <= PlotAxes::kRight; x += 1) {
      curve_.push_back(
          axes.magnitudeYOf(decibels(std::abs(responseOf(request.design, axes.hertzAt(x))))));
    }
    for (const PlotMark& mark : request.marks) lines_.push_back(axes.xOf(mark.hertz));
  }

  // The reference line's label at the panel's right or left end, above the line or below it.
  void placeReference(const std::string& text, double lineY, Colour colour,
                      std::vector<PlotStep>& out) {
    const double width = widthOf(text);
    std::vector<LabelBox> candidates;
    for (const double top : {lineY - 17, lineY + 1}) {
      candidates.push_back({PlotAxes::kRight - 3 - width, top, PlotAxes::kRight - 3, top + 16});
      candidates.push_back({PlotAxes::kLeft + 3, top, PlotAxes::kLeft + 3 + width, top + 16});
    }
    emit(choose(candidates), text, colour, out);
  }

  // The label of mark `index` beside the outer line of its group: towards the plot's middle
  // where it can, in the rows down from the panel's top or up from its bottom.
  void placeMark(std::size_t index, std::vector<PlotStep>& out) {
    const PlotMark& mark = request_.marks[index];
    const auto [groupLeft, groupRight] = groupOf(index);
    const double width = widthOf(mark.label);
    const bool leftFirst = (groupLeft + groupRight) / 2 > (PlotAxes::kLeft + PlotAxes::kRight) / 2;
    std::vector<LabelBox> candidates;
    for (const bool onTheLeft : {leftFirst, !leftFirst}) {
      const double from = onTheLeft ? groupLeft - 3 - width : groupRight + 3;
      for (int row = 0; row < kRows; ++row) {
        const double top = PlotAxes::kMagnitudeTop + 3 + 16 * row;
        candidates.push_back({from, top, from + width, top + 16});
      }
      for (int row = 0; row < kRows; ++row) {
        const double bottom = PlotAxes::kMagnitudeBottom - 3 - 16 * row;
        candidates.push_back({from, bottom - 16, from + width, bottom});
      }
    }
    emit(choose(candidates), mark.label, mark.requested ? kRequested : kAchieved, out);
  }

 private:
  static constexpr int kRows = 8;       // from each end: half the panel's height
  static constexpr double kGroup = 24;  // lines this close are labelled as one group

  static double widthOf(const std::string& text) {
    return 8 * static_cast<double>(text.size()) + 4;
  }

  // The leftmost and rightmost line of the marks joined to this one by gaps under kGroup.
  std::pair<double, double> groupOf(std::size_t index) const {
    double low = lines_[index], high = lines_[index];
    for (bool grew = true; grew;) {
      grew = false;
      for (double x : lines_) {
        if (x < low && x > low - kGroup) low = x, grew = true;
        if (x > high && x < high + kGroup) high = x, grew = true;
      }
    }
    return {low, high};
  }

  bool inside(const LabelBox& box) const {
    return box.left >= PlotAxes::kLeft + 1 && box.right <= PlotAxes::kRight - 1;
  }

  bool overlapsPlaced(const LabelBox& box) const {
    return std::any_of(placed_.begin(), placed_.end(),
                       [&](const LabelBox& other) { return box.overlaps(other); });
  }

  // Whether the curve, joined from column to column, passes within 2 pixels of the box.
  bool crossesCurve(const LabelBox& box) const {
    const auto first =
        static_cast<std::size_t>(std::max(0.0, std::floor(box.left - PlotAxes::kLeft)));
    for (std::size_t i = first;
         i + 1 < curve_.size() && PlotAxes::kLeft + static_cast<double>(i) <= box.right; ++i) {
      const double high = std::min(curve_[i], curve_[i + 1]);
      const double low = std::max(curve_[i], curve_[i + 1]);
      if (low >= box.top - 2 && high <= box.bottom + 2) return true;
    }
    return false;
  }

  bool crossesLine(const LabelBox& box) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](double x) { return x > box.left - 1 && x < box.right + 1; });
  }

  // The first candidate that keeps every rule, else the first that gives up the fewest; the
  // first of all, pushed inside the panel, when none fits.
  LabelBox choose(const std::vector<LabelBox>& candidates) const {
    for (int rules = 3; rules >= 1; --rules) {
      for (const LabelBox& box : candidates) {
        if (!inside(box) || overlapsPlaced(box)) continue;
        if (rules >= 2 && crossesCurve(box)) continue;
        if (rules >= 3 && crossesLine(box)) continue;
        return box;
      }
    }
    LabelBox box = candidates.front();
    const double shift =
        std::max(PlotAxes::kLeft + 1 - box.left, std::min(0.0, PlotAxes::kRight - 1 - box.right));
    box.left += shift, box.right += shift;
    return box;
  }

  void emit(const LabelBox& box, const std::string& text, Colour colour,
            std::vector<PlotStep>& out) {
    placed_.push_back(box);
    out.push_back(PlotArea{{{box.left, box.top},
                            {box.right, box.top},
                            {box.right, box.bottom},
                            {box.left, box.bottom}},
                           {255, 255, 255},
                           0.85});
    out.push_back(PlotText{box.left + 2, box.top + 12, text, colour, TextAnchor::start});
  }

  const ResponsePlotRequest& request_;
  std::vector<double> curve_;  // the nominal magnitude's y at each pixel column
  std::vector<double> lines_;  // each mark's x
  std::vector<LabelBox> placed_;
};
// A time axis from 0 to the step response's settling, rounded up to 1, 2 or 5 of a decade, in
// the unit that writes it shortest (ASCII: "us" for microseconds).
struct TimeAxis {
  double end;        // seconds
  double tick;       // seconds between the labelled lines
  double unit;       // seconds of the unit
  const char* name;  // "ms"
};

TimeAxis timeAxisFor(double settling) {
  const double decade = std::pow(10.0, std::floor(std::log10(settling)));
  double mantissa = 10;
  for (const double m : {1.0, 2.0, 5.0}) {
    if (settling <= m * decade * (1 + 1e-9)) {
      mantissa = m;
      break;
    }
  }
  const double end = mantissa * decade;
  constexpr std::pair<double, const char*> kUnits[] = {
      {1, "s"}, {1e-3, "ms"}, {1e-6, "us"}, {1e-9, "ns"}};
  std::pair<double, const char*> unit = kUnits[3];
  for (const auto& each : kUnits) {
    if (end >= each.first * (1 - 1e-9)) {
      unit = each;
      break;
    }
  }
  return {end, end / (mantissa == 2 ? 4 : 5), unit.first, unit.second};
}

// The step response's panel: the output after the source steps from 0 to 1 V at time 0, its
// level grid every 0.2 V (0.5 V beyond a range of 2 V) with 0 always on it.
void drawStepPanel(const ResponsePlotRequest& request, std::vector<PlotStep>& steps) {
  const double left = PlotAxes::kLeft, right = PlotAxes::kRight;
  const double top = PlotAxes::kStepTop, bottom = PlotAxes::kStepBottom;
  const TimeAxis time = timeAxisFor(static_cast<double>(settlingSeconds(request.design)));
  // Just after the step the output is the gain at an infinite frequency: what the capacitors
  // pass at once.
  const double jump =
      static_cast<double>(gainAtS(request.design, Complex(1e15L / time.end, 0)).real());
  std::vector<std::pair<double, double>> curve = {{0, 0}, {0, jump}};
  const int columns = static_cast<int>(right - left);
  for (int i = 1; i <= columns; ++i) {
    const double t = time.end * i / columns;
    curve.push_back({t, static_cast<double>(stepResponse(request.design, t))});
  }
  double lowest = 0, highest = 1;
  for (const auto& point : curve) {
    lowest = std::min(lowest, point.second);
    highest = std::max(highest, point.second);
  }
  const double levelStep = highest - lowest > 2 ? 0.5 : 0.2;
  const double low = std::floor(lowest / levelStep + 1e-9) * levelStep;
  const double high = std::ceil(highest / levelStep - 1e-9) * levelStep;
  const auto xOf = [&](double t) { return left + t / time.end * (right - left); };
  const auto yOf = [&](double volts) {
    return top + (high - volts) / (high - low) * (bottom - top);
  };

  for (int i = 0; time.tick * i <= time.end * (1 + 1e-9); ++i) {
    const double x = xOf(time.tick * i);
    steps.push_back(straight(x, top, x, bottom, i == 0 ? kInk : kGrid));
    steps.push_back(PlotText{x, bottom + 18, significantDigits(time.tick * i / time.unit, 4), kInk,
                             TextAnchor::middle});
  }
  for (int i = 0; low + levelStep * i <= high + 1e-9; ++i) {
    const double volts = low + levelStep * i;
    const double y = yOf(volts);
    steps.push_back(straight(left, y, right, y, std::abs(volts) < 1e-9 ? kReference : kGrid));
    steps.push_back(
        PlotText{left - 6, y + 4, significantDigits(volts + 0.0, 3), kInk, TextAnchor::end});
  }
  PlotLine line{{}, kMagnitude, 2, 0, "step"};
  for (const auto& [t, volts] : curve) line.points.push_back({xOf(t), yOf(volts)});
  steps.push_back(std::move(line));
  steps.push_back(PlotLine{
      {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}}, kInk, 1, 0, ""});
  steps.push_back(
      PlotText{22, (top + bottom) / 2, "step response (V)", kInk, TextAnchor::middle, true});
  steps.push_back(PlotText{(left + right) / 2, bottom + 44,
                           std::string("time (") + time.name + ") after a 1 V step", kInk,
                           TextAnchor::middle});
}

}  // namespace

std::complex<double> responseOf(const DesignParts& d, double hertz) {
  const Complex h = d.circuit.given ? loadedGain(d, hertz) : networkOf(d.kind).gain(d, hertz);
  return {static_cast<double>(h.real()), static_cast<double>(h.imag())};
}

PlotAxes::PlotAxes(int firstDecade, int lastDecade, double topDb, double bottomDb,
                   double phaseLimit)
    : firstDecade_(firstDecade),
      lastDecade_(lastDecade),
      topDb_(topDb),
      bottomDb_(bottomDb),
      phaseLimit_(phaseLimit) {}

double PlotAxes::xOf(double hertz) const {
  return kLeft +
         (std::log10(hertz) - firstDecade_) / (lastDecade_ - firstDecade_) * (kRight - kLeft);
}

double PlotAxes::hertzAt(double x) const {
  return std::pow(10.0,
                  firstDecade_ + (x - kLeft) / (kRight - kLeft) * (lastDecade_ - firstDecade_));
}

double PlotAxes::magnitudeYOf(double db) const {
  const double clamped = std::clamp(db, bottomDb_, topDb_);
  return kMagnitudeTop +
         (topDb_ - clamped) / (topDb_ - bottomDb_) * (kMagnitudeBottom - kMagnitudeTop);
}

double PlotAxes::phaseYOf(double degrees) const {
  return kPhaseTop + (phaseLimit_ - degrees) / (2 * phaseLimit_) * (kPhaseBottom - kPhaseTop);
}

PlotAxes axesFor(const ResponsePlotRequest& request) {
  double lowest = HUGE_VAL, highest = -HUGE_VAL;
  for (const PlotMark& mark : request.marks) {
    lowest = std::min(lowest, mark.hertz);
    highest = std::max(highest, mark.hertz);
  }
  const int first = static_cast<int>(std::floor(std::log10(lowest) + 1e-9)) - 1;
  const int last = static_cast<int>(std::ceil(std::log10(highest) - 1e-9)) + 1;
  // The pixel columns and the marked frequencies: a notch's null lies between two columns.
  std::vector<double> hertz = axisFrequencies(first, last);
  const double spacing = hertz[1] / hertz[0];
  for (const PlotMark& mark : request.marks) hertz.push_back(mark.hertz);
  std::sort(hertz.begin(), hertz.end());
  double top = 0, bottom = HUGE_VAL, phase = 0;
  for (double f : hertz) {
    const std::complex<double> h = responseOf(request.design, f);
    const double db = decibels(std::abs(h));
    top = std::max(top, db);
    bottom = std::min(bottom, db);
    phase = std::max(phase, std::abs(std::arg(h) * kDegrees));
  }
  if (request.spread) {
    for (auto [low, high] : bandOf(request, hertz, spacing)) {
      top = std::max(top, high);
      bottom = std::min(bottom, low);
    }
  }
  const double topDb = std::ceil(top / 10 - 1e-9) * 10 + 0.0;  // never -0
  const double bottomDb = std::clamp(std::floor(bottom / 10) * 10, -120.0, topDb - 20);
  return PlotAxes(first, last, topDb, bottomDb, phase <= 90.5 ? 90 : 180);
}

PlotScene responsePlot(const ResponsePlotRequest& request) {
  const PlotAxes axes = axesFor(request);
  PlotScene scene;
  scene.width = PlotAxes::kWidth;
  scene.height = PlotAxes::kHeight;
  auto& steps = scene.steps;
  const double left = PlotAxes::kLeft, right = PlotAxes::kRight;
  const double panels[2][2] = {{PlotAxes::kMagnitudeTop, PlotAxes::kMagnitudeBottom},
                               {PlotAxes::kPhaseTop, PlotAxes::kPhaseBottom}};

  // Frequency grid: each decade solid with its label, 2 to 9 times it lighter.
  for (int decade = axes.firstDecade(); decade <= axes.lastDecade(); ++decade) {
    for (int step = 1; step <= 9; ++step) {
      if (step > 1 && decade == axes.lastDecade()) break;
      const double x = axes.xOf(step * std::pow(10.0, decade));
      for (const auto& panel : panels) {
        steps.push_back(straight(x, panel[0], x, panel[1], step == 1 ? kGrid : kMinorGrid));
      }
      if (step == 1) {
        steps.push_back(
            PlotText{x, PlotAxes::kPhaseBottom + 18, decadeText(decade), kInk, TextAnchor::middle});
      }
    }
  }
  // Magnitude grid every 10 dB (20 dB past a range of 100), phase grid every 45 or 90 degrees.
  const double dbStep = axes.topDb() - axes.bottomDb() > 100 ? 20 : 10;
  for (double db = axes.topDb(); db >= axes.bottomDb() - 1e-9; db -= dbStep) {
    const double y = axes.magnitudeYOf(db);
    steps.push_back(straight(left, y, right, y, kGrid));
    steps.push_back(PlotText{left - 6, y + 4, wholeText(db), kInk, TextAnchor::end});
  }
  const double phaseStep = axes.phaseLimit() / 2;
  for (double deg = axes.phaseLimit(); deg >= -axes.phaseLimit() - 1e-9; deg -= phaseStep) {
    const double y = axes.phaseYOf(deg);
    steps.push_back(straight(left, y, right, y, kGrid));
    steps.push_back(PlotText{left - 6, y + 4, wholeText(deg), kInk, TextAnchor::end});
  }

  // The curves pass through each marked frequency too, so that a notch shows its full depth.
  std::vector<double> hertz = columnFrequencies(axes);
  for (const PlotMark& mark : request.marks) hertz.push_back(mark.hertz);
  std::sort(hertz.begin(), hertz.end());
  if (request.spread) {
    const auto band =
        bandOf(request, hertz, axes.hertzAt(PlotAxes::kLeft + 1) / axes.hertzAt(PlotAxes::kLeft));
    PlotArea area{{}, kBand, 0.45};
    for (std::size_t i = 0; i < hertz.size(); ++i) {
      area.points.push_back({axes.xOf(hertz[i]), axes.magnitudeYOf(band[i].second)});
    }
    for (std::size_t i = hertz.size(); i-- > 0;) {
      area.points.push_back({axes.xOf(hertz[i]), axes.magnitudeYOf(band[i].first)});
    }
    steps.push_back(std::move(area));
  }

  // The half-power level that the cutoffs and edges sit on, with its label at whichever end of
  // the panel leaves the curve clear.
  LabelLayout layout(axes, request);
  std::vector<PlotStep> labels;
  if (const std::optional<double> level = halfPowerDb(request.design)) {
    const double y = axes.magnitudeYOf(*level);
    steps.push_back(PlotLine{{{left, y}, {right, y}}, kReference, 1, 4, "half-power"});
    layout.placeReference(std::string(networkOf(request.design.kind).halfPowerLabel), y, kReference,
                          labels);
  }

  // The marks through both panels, each label beside its group of lines, over the curves.
  for (const PlotMark& mark : request.marks) {
    const Colour colour = mark.requested ? kRequested : kAchieved;
    const double x = axes.xOf(mark.hertz);
    for (const auto& panel : panels) {
      steps.push_back(straight(x, panel[0], x, panel[1], colour, 1.5, mark.requested ? 6 : 0));
    }
  }
  for (std::size_t i = 0; i < request.marks.size(); ++i) {
    if (!request.marks[i].label.empty()) layout.placeMark(i, labels);
  }

  // The curves: the phase broken where it jumps by more than half its axis.
  PlotLine magnitude{{}, kMagnitude, 2, 0, "magnitude"};
  PlotLine phase{{}, kPhase, 2, 0, "phase"};
  std::vector<PlotLine> phaseParts;
  double previous = NAN;
  for (double f : hertz) {
    const std::complex<double> h = responseOf(request.design, f);
    magnitude.points.push_back({axes.xOf(f), axes.magnitudeYOf(decibels(std::abs(h)))});
    const double degrees = std::arg(h) * kDegrees;
    if (!phase.points.empty() && std::abs(degrees - previous) > axes.phaseLimit()) {
      phaseParts.push_back(phase);
      phase.points.clear();
      phase.id = "phase" + std::to_string(phaseParts.size());
    }
    phase.points.push_back({axes.xOf(f), axes.phaseYOf(degrees)});
    previous = degrees;
  }
  phaseParts.push_back(phase);
  steps.push_back(std::move(magnitude));
  for (PlotLine& part : phaseParts) steps.push_back(std::move(part));
  for (PlotStep& label : labels) steps.push_back(std::move(label));

  // Frames, axis titles and the title.
  for (const auto& panel : panels) {
    steps.push_back(PlotLine{{{left, panel[0]},
                              {right, panel[0]},
                              {right, panel[1]},
                              {left, panel[1]},
                              {left, panel[0]}},
                             kInk,
                             1,
                             0,
                             ""});
  }
  steps.push_back(PlotText{22, (PlotAxes::kMagnitudeTop + PlotAxes::kMagnitudeBottom) / 2,
                           "magnitude (dB)", kInk, TextAnchor::middle, true});
  steps.push_back(PlotText{22, (PlotAxes::kPhaseTop + PlotAxes::kPhaseBottom) / 2,
                           "phase (degrees)", kInk, TextAnchor::middle, true});
  steps.push_back(PlotText{(left + right) / 2, PlotAxes::kPhaseBottom + 44, "frequency (Hz)", kInk,
                           TextAnchor::middle});
  steps.push_back(PlotText{(left + right) / 2, 24, request.title, kInk, TextAnchor::middle});
  if (!request.subtitle.empty()) {
    steps.push_back(
        PlotText{(left + right) / 2, 44, request.subtitle, {90, 90, 90}, TextAnchor::middle});
  }
  if (request.step) {
    scene.height = PlotAxes::kStepHeight;
    drawStepPanel(request, steps);
  }
  return scene;
}

}  // namespace tolvanek
