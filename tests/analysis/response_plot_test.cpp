// The response plot read back: the SVG's curves against H(jw) through the scales that its own
// axis labels give, the PNG's curve pixels, and the file written whole or not at all.

#include "command/analysis/response_plot.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "command/analysis/plot_file.h"
#include "command/number_text.h"
#include "support/png_reader.h"
#include "support/scratch_folder.h"

namespace tolvanek {
namespace {

using testing::ScratchFolder;

// A gain of 0.1 gives -20 dB. A gain of zero gives minus infinity, which the curve test raises to
// the panel's bottom before comparing.
double decibels(double magnitude) {
  return 20 * std::log10(magnitude);
}

// The true flag marks a requested frequency, false an achieved one. Of the four requests this one
// and kHigh carry a spread, so the tests see plots both with and without a shaded band.
const ResponsePlotRequest kNotch{
    "notch 60 Hz, 5 %",
    {FilterKind::notch, 2700, 2700, 1300, 1e-6, 1e-6, 2e-6},
    {{60, "requested 60 Hz", true}, {59.5107, "notch 59.51 Hz, -46.65 dB", false}},
    std::pair{0.05, 0.10},
    "shaded: every corner"};
const ResponsePlotRequest kBand{"band pass 50 Hz to 5 kHz, 1 %",
                                {FilterKind::bandPass, 316, 3160, 0, 1e-7, 1e-6},
                                {{50, "requested 50 Hz", true},
                                 {5000, "requested 5 kHz", true},
                                 {45.01, "lower 45.01 Hz", false},
                                 {5636, "upper 5.636 kHz", false}},
                                std::nullopt,
                                ""};
const ResponsePlotRequest kLow{"low pass 1 kHz",
                               {FilterKind::lowPass, 1600, 0, 0, 1e-7},
                               {{1000, "requested 1 kHz", true}, {994.7, "cutoff 994.7 Hz", false}},
                               std::nullopt,
                               ""};
// It has no achieved mark, so the half-power test checks only the line and its label here, not
// where the curve meets it.
const ResponsePlotRequest kHigh{"high pass 1 kHz",
                                {FilterKind::highPass, 1600, 0, 0, 1e-7},
                                {{1000, "requested 1 kHz", true}},
                                std::pair{0.01, 0.1},
                                ""};

// A linear scale through two labelled positions.
struct Scale {
  // The two positions must differ. Values 0 at y = 40 and -20 at y = 80 give -10 at y = 60;
  // positions outside the pair are extrapolated.
  double at1, value1, at2, value2;
  double valueAt(double at) const { return value1 + (at - at1) * (value2 - value1) / (at2 - at1); }
};

// Every <text>'s content and position.
std::multimap<std::string, std::pair<double, double>> textsOf(const std::string& svg) {
  // A multimap, because one text can stand in several places: "0" labels both the magnitude and
  // the phase grid.
  std::multimap<std::string, std::pair<double, double>> texts;
  // The pattern needs x and y as the first two attributes, in that order; a text written otherwise
  // would be missed without an error.
  const std::regex pattern("<text x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"[^>]*>([^<]*)</text>");
  for (std::sregex_iterator i(svg.begin(), svg.end(), pattern), end; i != end; ++i) {
    texts.emplace((*i)[3], std::pair{std::stod((*i)[1]), std::stod((*i)[2])});
  }
  return texts;
}

// The points of the path with this id, each subpath's together.
std::vector<PlotPoint> pathPoints(const std::string& svg, const std::string& id) {
  // The id goes into the expression unescaped, so it must hold plain characters. The closing quote
  // keeps "phase" from matching "phase1".
  const std::regex pattern("<path id=\"" + id + "\" d=\"([^\"]*)\"");
  std::smatch match;
  // An absent path gives no points rather than a failure, which lets a caller ask for ids that
  // only some plots have.
  if (!std::regex_search(svg, match, pattern)) return {};
  std::vector<PlotPoint> points;
  // With M, L and the commas turned into spaces the path is a plain run of x y pairs. This reads
  // absolute moves and lines only, and the breaks between subpaths are lost.
  std::istringstream in(std::regex_replace(match[1].str(), std::regex("[ML,]"), " "));
  double x, y;
  while (in >> x >> y) points.push_back({x, y});
  return points;
}

TEST(ResponsePlot, SvgCurvesAgreeWithTheResponseToThePixel) {
  for (const ResponsePlotRequest& request : {kNotch, kBand, kLow, kHigh}) {
    SCOPED_TRACE(request.title);
    const std::string svg = svgOf(responsePlot(request));
    const auto texts = textsOf(svg);
    // The frequency scale from the first and last decade labels, the magnitude and phase
    // scales from their grid labels (a label's baseline sits 4 px below its line).
    std::vector<std::pair<double, double>> decadeLabels;  // (x, hertz)
    for (const auto& [text, at] : texts) {
      static const std::map<std::string, double> units = {
          {"mHz", 1e-3}, {"Hz", 1}, {"kHz", 1e3}, {"MHz", 1e6}, {"GHz", 1e9}};
      const auto space = text.find(' ');
      // The text is split at its first space, so "10 Hz" passes while "requested 60 Hz" leaves "60
      // Hz", which is no unit.
      if (space == std::string::npos || !units.count(text.substr(space + 1))) continue;
      // The decade labels share one baseline, 18 px below the phase panel, which tells them from a
      // frequency written elsewhere.
      if (at.second != PlotAxes::kPhaseBottom + 18) continue;
      decadeLabels.push_back({at.first, std::stod(text) * units.at(text.substr(space + 1))});
    }
    // The map is ordered by text, so "10 Hz" and "100 Hz" need not follow the axis; sorting by x
    // puts the lowest and highest decades at the ends.
    std::sort(decadeLabels.begin(), decadeLabels.end());
    ASSERT_GE(decadeLabels.size(), 3u);
    // Taking logarithms of the frequencies makes the logarithmic axis linear in x, as Scale needs.
    const Scale decades{decadeLabels.front().first, std::log10(decadeLabels.front().second),
                        decadeLabels.back().first, std::log10(decadeLabels.back().second)};
    // The labelled axis must reach a decade beyond every mark: the band pass with marks at 45.01
    // Hz and 5.636 kHz needs labels at or below 4.501 Hz and at or above 56.36 kHz.
    for (const PlotMark& mark : request.marks) {
      EXPECT_LE(10 * decadeLabels.front().second, mark.hertz);
      EXPECT_GE(decadeLabels.back().second, 10 * mark.hertz);
    }
    ASSERT_TRUE(texts.count("0") && texts.count("-20"));
    std::vector<double> zeroYs;
    // Both panels have a "0" label, and taking off the 4 px turns each baseline into the height of
    // its grid line.
    for (auto [i, end] = texts.equal_range("0"); i != end; ++i) {
      zeroYs.push_back(i->second.second - 4);
    }
    std::sort(zeroYs.begin(), zeroYs.end());  // the magnitude's 0 dB above the phase's 0
    const Scale decibelScale{zeroYs.front(), 0, texts.find("-20")->second.second - 4, -20};
    ASSERT_TRUE(texts.count("90") && texts.count("-90"));
    const Scale phaseScale{texts.find("90")->second.second - 4, 90,
                           texts.find("-90")->second.second - 4, -90};

    const auto magnitude = pathPoints(svg, "magnitude");
    // A lower bound on the points keeps a nearly empty path from passing the loop below.
    ASSERT_GT(magnitude.size(), 600u);
    // Where the response falls below the panel the curve runs along its bottom edge, so the
    // expected value is held there too.
    const double bottomDb = decibelScale.valueAt(PlotAxes::kMagnitudeBottom);
    for (const PlotPoint& p : magnitude) {
      const double hertz = std::pow(10.0, decades.valueAt(p.x));
      const double db = std::max(bottomDb, decibels(std::abs(responseOf(request.design, hertz))));
      // Half a pixel, in decibels. value2 alone serves as the span because value1 is 0 dB: 20 dB
      // over 40 px would allow 0.25 dB.
      ASSERT_NEAR(decibelScale.valueAt(p.y), db,
                  0.5 * std::abs(decibelScale.value2 / (decibelScale.at2 - decibelScale.at1)))
          << hertz << " Hz";
    }
    std::size_t phasePoints = 0;
    // The phase may be drawn in up to three pieces; an id that is not there adds no points.
    for (const std::string id : {"phase", "phase1", "phase2"}) {
      for (const PlotPoint& p : pathPoints(svg, id)) {
        ++phasePoints;
        const double hertz = std::pow(10.0, decades.valueAt(p.x));
        const double degrees = std::arg(responseOf(request.design, hertz)) * 180 / M_PI;
        ASSERT_NEAR(phaseScale.valueAt(p.y), degrees,
                    0.5 * 180 / std::abs(phaseScale.at2 - phaseScale.at1))
            << hertz << " Hz";
      }
    }
    // One phase point for each magnitude point shows that dividing the curve into pieces loses
    // none.
    EXPECT_EQ(phasePoints, magnitude.size());
    for (const PlotMark& mark : request.marks) EXPECT_TRUE(texts.count(mark.label)) << mark.label;
    for (const char* title : {"magnitude (dB)", "phase (degrees)", "frequency (Hz)"}) {
      EXPECT_TRUE(texts.count(title)) << title;
    }
    // The band's colour appears with the spread only.
    EXPECT_EQ(svg.find("fill=\"#78aae6\"") != std::string::npos, request.spread.has_value());
  }
}

// The step response's panel read back through its own axis labels: a single section's curve is
// 1 - exp(-t / RC) rising or exp(-t / RC) falling, to a pixel, over five time constants.
TEST(ResponsePlot, StepPanelShowsTheSectionsExponential) {
  // Taken by value, so that switching the step panel on leaves the shared constants as they are
  // for the other tests.
  for (ResponsePlotRequest request : {kLow, kHigh}) {
    SCOPED_TRACE(request.title);
    request.step = true;
    const PlotScene scene = responsePlot(request);
    EXPECT_EQ(scene.height, PlotAxes::kStepHeight);
    const std::string svg = svgOf(scene);
    const auto texts = textsOf(svg);
    // 1.6 kOhm and 100 nF: tau 160 us, settled by 800 us, an axis of 1 ms in fifths.
    EXPECT_TRUE(texts.count("time (ms) after a 1 V step"));
    std::vector<std::pair<double, double>> times, levels;  // (x, ms) and (y, volts)
    for (const auto& [text, at] : texts) {
      // Labels are told apart by position: times share the baseline 18 px below the panel, levels
      // the x 6 px left of it. The 5 px allowance below takes in the level on the bottom line,
      // whose baseline lies 4 px lower.
      if (at.second == PlotAxes::kStepBottom + 18) times.push_back({at.first, std::stod(text)});
      if (at.second > PlotAxes::kStepTop && at.second < PlotAxes::kStepBottom + 5 &&
          at.first == PlotAxes::kLeft - 6) {
        levels.push_back({at.second - 4, std::stod(text)});
      }
    }
    std::sort(times.begin(), times.end());
    // Sorted by y, which grows downwards, so the front is the highest voltage and the back the
    // lowest.
    std::sort(levels.begin(), levels.end());
    // Five intervals have six ends, from 0 to 1 ms.
    ASSERT_EQ(times.size(), 6u);
    EXPECT_EQ(times.back().second, 1);
    ASSERT_GE(levels.size(), 2u);
    const Scale time{times.front().first, times.front().second, times.back().first,
                     times.back().second};
    const Scale volts{levels.front().first, levels.front().second, levels.back().first,
                      levels.back().second};
    const double tau = 1600 * 1e-7;
    const std::vector<PlotPoint> curve = pathPoints(svg, "step");
    ASSERT_GT(curve.size(), 600u);
    // The volts that one pixel of height stands for.
    const double pixel = std::abs((volts.value2 - volts.value1) / (volts.at2 - volts.at1));
    // The first two points are left out, so nothing is checked here about how the curve starts at
    // the instant of the step.
    for (std::size_t i = 2; i < curve.size(); ++i) {
      // The axis is labelled in milliseconds, while tau is in seconds.
      const double t = time.valueAt(curve[i].x) * 1e-3;
      const double decay = std::exp(-t / tau);
      const double expected = request.design.kind == FilterKind::lowPass ? 1 - decay : decay;
      ASSERT_NEAR(volts.valueAt(curve[i].y), expected, 0.5 * pixel) << t << " s";
    }
  }
  // Without it the plot keeps its two panels.
  EXPECT_EQ(responsePlot(kLow).height, PlotAxes::kHeight);
  EXPECT_EQ(svgOf(responsePlot(kLow)).find("id=\"step\""), std::string::npos);
}

TEST(ResponsePlot, ShadesTheBandEveryCornerKeepsTo) {
  const PlotScene scene = responsePlot(kNotch);
  const PlotAxes axes = axesFor(kNotch);
  // Takes the first filled area in drawing order. The labels' white grounds are areas too, so this
  // relies on the band being drawn before them.
  const auto* band = [&]() -> const PlotArea* {
    for (const PlotStep& step : scene.steps) {
      if (const auto* area = std::get_if<PlotArea>(&step)) return area;
    }
    return nullptr;
  }();
  ASSERT_NE(band, nullptr);
  // The band's upper edge runs forward, its lower edge back: at every column the nominal curve
  // lies between them.
  const std::size_t columns = band->points.size() / 2;
  // The outline is a closed loop, so point i pairs with the point as far from the end: of 8
  // points, 0 goes with 7 and 3 with 4.
  for (std::size_t i = 0; i < columns; ++i) {
    const PlotPoint upper = band->points[i], lower = band->points[band->points.size() - 1 - i];
    ASSERT_EQ(upper.x, lower.x);
    const double y =
        axes.magnitudeYOf(decibels(std::abs(responseOf(kNotch.design, axes.hertzAt(upper.x)))));
    // y grows downwards, so the upper edge has the smaller y. The 1e-9 lets rounding pass where an
    // edge touches the curve.
    ASSERT_LE(upper.y, y + 1e-9);
    ASSERT_GE(lower.y, y - 1e-9);
  }
}

// The white grounds of the labels and the texts on them.
struct Labels {
  // These point into the scene's own steps, so the scene must outlive the Labels and its steps
  // must not change meanwhile.
  std::vector<const PlotArea*> grounds;
  std::vector<const PlotText*> texts;
};

Labels labelsOf(const PlotScene& scene) {
  Labels labels;
  for (const PlotStep& step : scene.steps) {
    if (const auto* area = std::get_if<PlotArea>(&step)) {
      // White sets a label's ground apart from the shaded band, which is an area as well.
      if (area->colour.r == 255 && area->colour.g == 255 && area->colour.b == 255)
        labels.grounds.push_back(area);
    } else if (const auto* text = std::get_if<PlotText>(&step)) {
      // Only texts inside the magnitude panel count, which leaves out the axis labels beside and
      // below it. Both lists keep drawing order, so ground i belongs to text i as long as the
      // counts agree.
      if (text->y > PlotAxes::kMagnitudeTop && text->y < PlotAxes::kMagnitudeBottom &&
          text->x > PlotAxes::kLeft)
        labels.texts.push_back(text);
    }
  }
  return labels;
}

// The band pass as the command labels it, and one whose four lines crowd the panel.
const ResponsePlotRequest kLabelledBand{"band pass 50 Hz to 5 kHz, 1 %",
                                        kBand.design,
                                        {{50, "requested 50 Hz", true},
                                         {5000, "requested 5 kHz", true},
                                         {45.0119, "lower edge 45.01 Hz (-9.98 %)", false},
                                         {5635.58, "upper edge 5.636 kHz (+12.7 %)", false}},
                                        std::nullopt,
                                        ""};
// The edges lie far outside the request, 20.98 / 100 - 1 = -79 % and 1425.95 / 300 - 1 = +375 %,
// so both requested lines fall between them and four long labels compete for the width.
const ResponsePlotRequest kCrowdedBand{"band pass 100 Hz to 300 Hz, 1 %",
                                       {FilterKind::bandPass, 5360, 1580, 0, 1e-7, 1e-6},
                                       {{100, "requested 100 Hz", true},
                                        {300, "requested 300 Hz", true},
                                        {20.9756, "lower edge 20.98 Hz (-79 %)", false},
                                        {1425.95, "upper edge 1.426 kHz (+375 %)", false}},
                                       std::nullopt,
                                       ""};

TEST(ResponsePlot, LabelsKeepClearOfEachOtherAndOfTheLines) {
  struct Case {
    const ResponsePlotRequest* request;
    bool roomy;  // room for every label between the lines
  };
  // The crowded plot is excused only from keeping its labels off the marks' lines; labels on top
  // of each other fail there as well.
  for (const Case c :
       {Case{&kNotch, true}, Case{&kBand, true}, Case{&kLow, true}, Case{&kHigh, true},
        Case{&kLabelledBand, true}, Case{&kCrowdedBand, false}}) {
    const ResponsePlotRequest& request = *c.request;
    SCOPED_TRACE(request.title);
    const PlotScene scene = responsePlot(request);
    const PlotAxes axes = axesFor(request);
    const Labels labels = labelsOf(scene);
    // An assertion, since the pairing by index below would read past the end if a label had no
    // ground.
    ASSERT_EQ(labels.grounds.size(), labels.texts.size());
    struct Box {
      double left, top, right, bottom;
    };
    std::vector<Box> boxes;
    for (const PlotArea* ground : labels.grounds) {
      ASSERT_EQ(ground->points.size(), 4u);
      // Points 0 and 2 are opposite corners, the top left and the bottom right.
      boxes.push_back(
          {ground->points[0].x, ground->points[0].y, ground->points[2].x, ground->points[2].y});
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const Box& a = boxes[i];
      // Inside the magnitude panel, the text within its ground.
      EXPECT_GE(a.left, PlotAxes::kLeft);
      EXPECT_LE(a.right, PlotAxes::kRight);
      EXPECT_GE(a.top, PlotAxes::kMagnitudeTop);
      EXPECT_LE(a.bottom, PlotAxes::kMagnitudeBottom);
      const PlotText& text = *labels.texts[i];
      ASSERT_EQ(text.anchor, TextAnchor::start);
      EXPECT_GE(text.x, a.left);
      // The text's width is reckoned at 8 px a character, so "requested 60 Hz" with its 15
      // characters needs 120 px of ground. Above and below the baseline 12 and 4 px are needed.
      EXPECT_LE(text.x + 8 * static_cast<double>(text.text.size()), a.right);
      EXPECT_GE(text.y - 12, a.top);
      EXPECT_LE(text.y + 4, a.bottom);
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        const Box& b = boxes[j];
        // Two boxes are clear of each other when one lies wholly to the side of, above or below
        // the other; shared edges are allowed. The half-power level's label is among the boxes,
        // not just those of the marks.
        EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top ||
                    b.bottom <= a.top)
            << labels.texts[i]->text << " over " << labels.texts[j]->text;
      }
      if (!c.roomy) continue;
      for (const PlotMark& mark : request.marks) {
        const double x = axes.xOf(mark.hertz);
        // The comparison is strict, so a line may run along a ground's edge but not through it.
        EXPECT_FALSE(x > a.left && x < a.right) << mark.hertz << " Hz under " << text.text;
      }
    }
    for (const PlotMark& mark : request.marks) {
      // Without this a plot that simply dropped a label would pass the checks above.
      EXPECT_TRUE(std::any_of(labels.texts.begin(), labels.texts.end(), [&](const PlotText* t) {
        return t->text == mark.label;
      })) << mark.label;
    }
  }
}

// The cutoffs and edges lie 3.01 dB below the passband's top: a dashed line marks that level,
// and each achieved mark meets the curve on it.
TEST(ResponsePlot, DrawsTheHalfPowerLevelTheEdgesLieOn) {
  for (const ResponsePlotRequest* request :
       {&kLow, &kHigh, &kLabelledBand, &kCrowdedBand, &kNotch}) {
    SCOPED_TRACE(request->title);
    const PlotScene scene = responsePlot(*request);
    const PlotAxes axes = axesFor(*request);
    const PlotLine* level = nullptr;
    for (const PlotStep& step : scene.steps) {
      const auto* line = std::get_if<PlotLine>(&step);
      if (line && line->id == "half-power") level = line;
    }
    // A notch must have no such line, so the remaining checks do not apply to it.
    if (request->design.kind == FilterKind::notch) {
      EXPECT_EQ(level, nullptr);
      continue;
    }
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->points.size(), 2u);
    EXPECT_EQ(level->points[0].y, level->points[1].y);
    EXPECT_GT(level->dash, 0);
    EXPECT_EQ(level->points[0].x, PlotAxes::kLeft);
    EXPECT_EQ(level->points[1].x, PlotAxes::kRight);
    for (const PlotMark& mark : request->marks) {
      // A requested frequency is only a target; the curve need not cross the level there.
      if (mark.requested) continue;
      const double db = decibels(std::abs(responseOf(request->design, mark.hertz)));
      // The tolerance is in pixels and leaves room for rounded marks, such as 994.7 for a cutoff
      // of 994.72 Hz.
      EXPECT_NEAR(axes.magnitudeYOf(db), level->points[0].y, 0.05) << mark.label;
    }
    // The band pass peaks below 0 dB, so its level is named from the peak: with a peak of -0.91 dB
    // the line lies near -3.92 dB.
    const std::string text = request->design.kind == FilterKind::bandPass ? "peak -3 dB" : "-3 dB";
    const Labels labels = labelsOf(scene);
    EXPECT_TRUE(std::any_of(labels.texts.begin(), labels.texts.end(),
                            [&](const PlotText* t) { return t->text == text; }));
  }
}

TEST(ResponsePlot, PngShowsTheSameCurve) {
  ScratchFolder folder;
  const auto path = folder.path() / "band.png";
  // The marks' labels left out: they lie over the curve near the top.
  ResponsePlotRequest unlabelled = kBand;
  for (PlotMark& mark : unlabelled.marks) mark.label.clear();
  writePlot(path, PlotFormat::png, responsePlot(unlabelled));
  int width, height;
  const auto rgb = testing::readPngRgb(path, width, height);
  ASSERT_EQ(width, PlotAxes::kWidth);
  ASSERT_EQ(height, PlotAxes::kHeight);
  const PlotAxes axes = axesFor(kBand);
  // In columns away from the marks, the curve's blue pixels centre on the response.
  for (double hertz : {2.0, 300.0, 1000.0, 30000.0, 50000.0}) {
    // Truncation picks the pixel column that holds the frequency. Its centre is at x + 0.5, which
    // is where the expected height is taken below.
    const int x = static_cast<int>(axes.xOf(hertz));
    double sum = 0;
    int count = 0;
    for (int y = static_cast<int>(PlotAxes::kMagnitudeTop); y < PlotAxes::kMagnitudeBottom; ++y) {
      // The image is stored row by row with three bytes a pixel.
      const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      // Only pixels of exactly the curve's colour count, not blends at its edges. The mean of
      // their centres is the curve's height in this column.
      if (p[0] == 31 && p[1] == 78 && p[2] == 156) sum += y + 0.5, ++count;
    }
    ASSERT_GT(count, 0) << hertz;
    const double expected =
        axes.magnitudeYOf(decibels(std::abs(responseOf(kBand.design, axes.hertzAt(x + 0.5)))));
    EXPECT_NEAR(sum / count, expected, 1.5) << hertz;
  }
}

TEST(PlotFile, IsNamedByItsEnding) {
  EXPECT_EQ(plotFormatOf("a.svg"), PlotFormat::svg);
  EXPECT_EQ(plotFormatOf("dir/A.PNG"), PlotFormat::png);
  // Case does not matter, but the dot does, and only the last ending counts: "svg" has none and
  // "a.svg.txt" ends in another.
  for (const char* bad : {"a.jpg", "svg", "a.svg.txt", ""})
    EXPECT_EQ(plotFormatOf(bad), std::nullopt) << bad;
}

TEST(PlotFile, IsWrittenWholeOrNotAtAll) {
  ScratchFolder folder;
  const PlotScene scene = responsePlot(kLow);
  // A plot over an older file replaces it whole.
  const auto plot = folder.path() / "low.svg";
  // The temporary stream closes at the end of the statement, so the old text is on disk before the
  // plot is written.
  std::ofstream(plot) << "old";
  writePlot(plot, PlotFormat::svg, scene);
  std::ifstream in(plot);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, svgOf(scene));
  // Failures name the file and leave nothing behind.
  std::filesystem::create_directory(folder.path() / "taken.svg");
  // A plain file used as a folder in the second bad path. The others have a missing folder and a
  // folder in the plot's own place.
  std::ofstream(folder.path() / "file") << "x";
  for (const auto& bad : {folder.path() / "missing" / "p.svg", folder.path() / "file" / "p.png",
                          folder.path() / "taken.svg"}) {
    SCOPED_TRACE(bad.string());
    try {
      writePlot(bad, PlotFormat::svg, scene);
      ADD_FAILURE() << "written";
    } catch (const PlotFileError& error) {
      // rfind from position 0 tests for a prefix. The reason after the colon differs from case to
      // case and is left open.
      EXPECT_EQ(std::string(error.what()).rfind("cannot write " + bad.string() + ": ", 0), 0u)
          << error.what();
    }
  }
  // Only the two obstacles and the plot that succeeded may remain, so a leftover temporary file
  // would show up as an extra name.
  const std::vector<std::string> left = {"file", "low.svg", "taken.svg"};
  EXPECT_EQ(folder.names(), left);
}

std::string contentOf(const std::filesystem::path& path) {
  // Binary mode compares the bytes as they stand. A file that cannot be opened reads as empty,
  // which then fails the comparison with the plot.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

struct stat statOf(const std::filesystem::path& path) {
  struct stat entry {};
  // lstat describes the name itself, so a symbolic link is not followed to its target.
  EXPECT_EQ(::lstat(path.c_str(), &entry), 0) << path;
  return entry;
}

// Runs `write` as the user nobody when the test runs as root, whom modes do not stop: in a child
// process, with the scratch folder handed over. True when it wrote; the PlotFileError's text
// goes to `error`.
bool writeAsAUser(const std::filesystem::path& folder, const std::function<void()>& write,
                  std::string& error) {
  // An ordinary user is already bound by file modes, so no child process is needed.
  if (::geteuid() != 0) {
    try {
      write();
      return true;
    } catch (const PlotFileError& e) {
      error = e.what();
      return false;
    }
  }
  constexpr uid_t kNobody = 65534;
  // lchown changes a link itself and not what it points to; with chown the link to /dev/full would
  // hand over the device. The iterator leaves out the folder itself, which follows separately.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    EXPECT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
  }
  EXPECT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
  // The child works on a copy of the parent's memory, so its error text can only come back through
  // a pipe.
  int pipe[2];
  EXPECT_EQ(::pipe(pipe), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    // The order matters: dropping the groups and changing the group id need root's rights, which
    // setuid gives up for good.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(3);
    }
    // The exit status carries the outcome: 0 written, 1 a PlotFileError, 2 its text could not be
    // sent, 3 the user could not be changed. _exit skips the exit handlers and buffered output
    // that the child inherited from the test.
    try {
      write();
      ::_exit(0);
    } catch (const PlotFileError& e) {
      const std::string text = e.what();
      if (::write(pipe[1], text.data(), text.size()) < 0) ::_exit(2);
      ::_exit(1);
    }
  }
  ::close(pipe[1]);
  char buffer[512];
  // read reports the end only once every writing end is closed, hence the parent closes its own
  // first. Draining the pipe before waitpid keeps the child from blocking on a full one.
  for (ssize_t count; (count = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
    error.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A higher status or a signal means that the helper itself failed, which must not pass for a
  // refused write.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << status;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each kind of name a plot may be written to: what is there before, and what the plot must
// leave. No hidden temporary file remains after any of them.
TEST(PlotFile, ReachesEveryKindOfTarget) {
  const PlotScene scene = responsePlot(kLow);
  const std::string plot = svgOf(scene);
  // The mask can only be read by setting it, so it is put back at once.
  const mode_t umask = ::umask(022);
  ::umask(umask);
  struct Case {
    const char* what;
    std::string name;  // the --plot name, in the folder
    // Runs as the test's own user, before the folder is handed over; `after` runs as that user
    // again once the write is done.
    std::function<void(const std::filesystem::path&)> before;
    const char* error;  // the reason, or nullptr when written
    std::function<void(const std::filesystem::path&)> after;
    std::string made = {};  // the name the plot adds to the folder
  };
  namespace fs = std::filesystem;
  // File names are commonly limited to 255 bytes, so a temporary name made by adding more than
  // five characters to this one would be refused.
  const std::string longName = std::string(246, 'p') + ".svg";  // 250 characters
  const Case cases[] = {
      {"a new file", "new.svg", [](auto&) {}, nullptr,
       [&](const fs::path& f) {
         EXPECT_EQ(contentOf(f / "new.svg"), plot);
         // With a mask of 022 this is 0644, the mode an ordinary new file gets.
         EXPECT_EQ(statOf(f / "new.svg").st_mode & 0777, 0666 & ~umask);
       },
       "new.svg"},
      {"a private file keeps its mode", "private.svg",
       [](const fs::path& f) {
         std::ofstream(f / "private.svg") << "old";
         // A file made afresh under a mask of 022 would be 0644, so 0600 afterwards shows that the
         // old mode was carried over.
         fs::permissions(f / "private.svg", fs::perms::owner_read | fs::perms::owner_write);
       },
       nullptr,
       [&](const fs::path& f) {
         EXPECT_EQ(contentOf(f / "private.svg"), plot);
         EXPECT_EQ(statOf(f / "private.svg").st_mode & 0777, 0600u);
       }},
      {"a link stays a link", "link.svg",
       [](const fs::path& f) {
         fs::create_directory(f / "sub");
         std::ofstream(f / "sub" / "real.svg") << "old";
         // A relative target counts from the link's folder, not from the working directory, so
         // writing must resolve it there.
         fs::create_symlink("sub/real.svg", f / "link.svg");
       },
       nullptr,
       [&](const fs::path& f) {
         EXPECT_TRUE(fs::is_symlink(f / "link.svg"));
         EXPECT_EQ(fs::read_symlink(f / "link.svg"), "sub/real.svg");
         EXPECT_EQ(contentOf(f / "sub" / "real.svg"), plot);
         EXPECT_EQ(fs::directory_iterator(f / "sub")->path().filename(), "real.svg");
       }},
      {"a dangling link gets its file", "dangling.svg",
       [](const fs::path& f) { fs::create_symlink("made.svg", f / "dangling.svg"); }, nullptr,
       [&](const fs::path& f) {
         EXPECT_TRUE(fs::is_symlink(f / "dangling.svg"));
         EXPECT_EQ(contentOf(f / "made.svg"), plot);
       },
       "made.svg"},
      {"both names of a hard link", "one.svg",
       [](const fs::path& f) {
         std::ofstream(f / "one.svg") << "old";
         // Renaming a new file over one.svg would leave two.svg with the old text, so the plot has
         // to go into the existing file.
         fs::create_hard_link(f / "one.svg", f / "two.svg");
       },
       nullptr,
       [&](const fs::path& f) {
         EXPECT_EQ(contentOf(f / "one.svg"), plot);
         EXPECT_EQ(contentOf(f / "two.svg"), plot);
         EXPECT_EQ(statOf(f / "one.svg").st_ino, statOf(f / "two.svg").st_ino);
       }},
      {"a shorter old file", "long.svg",
       [&](const fs::path& f) {
         // The old text is twice as long as the plot, so a file that was not cut to length would
         // keep a tail of x. The second name is read to see the very same file.
         std::ofstream(f / "long.svg") << std::string(plot.size() * 2, 'x');
         fs::create_hard_link(f / "long.svg", f / "other.svg");
       },
       nullptr, [&](const fs::path& f) { EXPECT_EQ(contentOf(f / "other.svg"), plot); }},
      {"the longest name", longName, [](auto&) {}, nullptr,
       [&](const fs::path& f) { EXPECT_EQ(contentOf(f / longName), plot); }, longName},
      {"a file in a folder the user cannot write", "locked/plot.svg",
       [](const fs::path& f) {
         fs::create_directory(f / "locked");
         std::ofstream(f / "locked" / "plot.svg") << "old";
         // Without write permission no name can be added to or replaced in the folder, but the
         // file inside can still be opened and written in place.
         fs::permissions(f / "locked", fs::perms::owner_read | fs::perms::owner_exec);
       },
       nullptr,
       [&](const fs::path& f) {
         EXPECT_EQ(contentOf(f / "locked" / "plot.svg"), plot);
         // Write permission is given back so that the folder can be emptied again.
         fs::permissions(f / "locked", fs::perms::owner_all);
       }},
      {"a new file in a folder the user cannot write", "shut/plot.svg",
       [](const fs::path& f) {
         fs::create_directory(f / "shut");
         fs::permissions(f / "shut", fs::perms::owner_read | fs::perms::owner_exec);
       },
       "Permission denied",
       [&](const fs::path& f) {
         EXPECT_TRUE(fs::is_empty(f / "shut"));
         fs::permissions(f / "shut", fs::perms::owner_all);
       }},
      {"a file the user may not write", "kept.svg",
       [](const fs::path& f) {
         std::ofstream(f / "kept.svg") << "old";
         // The folder stays writable, so a rename could replace this file. The test wants the
         // file's own mode respected and its text kept.
         fs::permissions(f / "kept.svg", fs::perms::owner_read);
       },
       "Permission denied",
       [&](const fs::path& f) { EXPECT_EQ(contentOf(f / "kept.svg"), "old"); }},
      {"a folder", "folder.svg", [](const fs::path& f) { fs::create_directory(f / "folder.svg"); },
       "Is a directory", [&](const fs::path& f) { EXPECT_TRUE(fs::is_empty(f / "folder.svg")); }},
      {"a link to a full device", "full.svg",
       [](const fs::path& f) { fs::create_symlink("/dev/full", f / "full.svg"); },
       "No space left on device",
       [&](const fs::path& f) { EXPECT_EQ(fs::read_symlink(f / "full.svg"), "/dev/full"); }},
      {"a link to the null device", "null.svg",
       [](const fs::path& f) { fs::create_symlink("/dev/null", f / "null.svg"); }, nullptr,
       [&](const fs::path& f) { EXPECT_TRUE(fs::is_character_file(f / "null.svg")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    c.before(folder.path());
    // Lists everything below the folder by relative path, hidden names included, so a stray
    // temporary file in a subfolder is found too.
    const auto names = [&] {
      std::vector<std::string> all;
      for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
        all.push_back(entry.path().lexically_relative(folder.path()).string());
      }
      std::sort(all.begin(), all.end());
      return all;
    };
    // Taken after the preparation, so it holds exactly what the case set up; the write may add
    // nothing but `made`.
    std::vector<std::string> expected = names();
    const fs::path target = folder.path() / c.name;
    std::string error;
    const bool written = writeAsAUser(
        folder.path(), [&] { writePlot(target, PlotFormat::svg, scene); }, error);
    if (c.error) {
      EXPECT_FALSE(written);
      // The whole message is compared, so a link must be reported under the name the user gave and
      // not under its target's.
      EXPECT_EQ(error, "cannot write " + target.string() + ": " + c.error);
    } else {
      EXPECT_TRUE(written) << error;
    }
    c.after(folder.path());
    if (!c.made.empty()) expected.push_back(c.made);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
  }
}

TEST(ResponsePlot, LabelsFrequenciesWithTheirPrefix) {
  // Four significant digits are kept, and the prefix follows the rounded value: 999.99 rounds to
  // 1000 and must read "1 kHz", not "1000 Hz".
  const std::pair<double, const char*> cases[] = {
      {59.5107, "59.51 Hz"}, {5636.2, "5.636 kHz"}, {1e6, "1 MHz"},     {0.1, "100 mHz"},
      {1, "1 Hz"},           {999.99, "1 kHz"},     {1.12e8, "112 MHz"}};
  for (auto [hertz, text] : cases) EXPECT_EQ(hertzText(hertz), text) << hertz;
}

}  // namespace
}  // namespace tolvanek
