// The response plot read back: the SVG's curves against H(jw) through the scales that its own
// axis labels give, the PNG's curve pixels, and the file written whole or not at all.

#include "command/analysis/response_plot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "command/analysis/plot_file.h"
#include "support/png_reader.h"

namespace tolvanek {
namespace {

double decibels(double magnitude) {
  return 20 * std::log10(magnitude);
}

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tolvanek-plot-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      out.push_back(entry.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::filesystem::path path_;
};

const ResponsePlotRequest kNotch{
    "notch 60 Hz, 5 %",
    {AnalysedKind::notch, 2700, 2700, 1300, 1e-6, 1e-6, 2e-6},
    {{60, "requested 60 Hz", true}, {59.5107, "notch 59.51 Hz, -46.65 dB", false}},
    std::pair{0.05, 0.10},
    "shaded: every corner"};
const ResponsePlotRequest kBand{"band pass 50 Hz to 5 kHz, 1 %",
                                {AnalysedKind::bandPass, 316, 3160, 0, 1e-7, 1e-6},
                                {{50, "requested 50 Hz", true},
                                 {5000, "requested 5 kHz", true},
                                 {45.01, "lower 45.01 Hz", false},
                                 {5636, "upper 5.636 kHz", false}},
                                std::nullopt,
                                ""};
const ResponsePlotRequest kLow{"low pass 1 kHz",
                               {AnalysedKind::lowPass, 1600, 0, 0, 1e-7},
                               {{1000, "requested 1 kHz", true}, {994.7, "cutoff 994.7 Hz", false}},
                               std::nullopt,
                               ""};
const ResponsePlotRequest kHigh{"high pass 1 kHz",
                                {AnalysedKind::highPass, 1600, 0, 0, 1e-7},
                                {{1000, "requested 1 kHz", true}},
                                std::pair{0.01, 0.1},
                                ""};

// A linear scale through two labelled positions.
struct Scale {
  double at1, value1, at2, value2;
  double valueAt(double at) const { return value1 + (at - at1) * (value2 - value1) / (at2 - at1); }
};

// Every <text>'s content and position.
std::multimap<std::string, std::pair<double, double>> textsOf(const std::string& svg) {
  std::multimap<std::string, std::pair<double, double>> texts;
  const std::regex pattern("<text x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"[^>]*>([^<]*)</text>");
  for (std::sregex_iterator i(svg.begin(), svg.end(), pattern), end; i != end; ++i) {
    texts.emplace((*i)[3], std::pair{std::stod((*i)[1]), std::stod((*i)[2])});
  }
  return texts;
}

// The points of the path with this id, each subpath's together.
std::vector<PlotPoint> pathPoints(const std::string& svg, const std::string& id) {
  const std::regex pattern("<path id=\"" + id + "\" d=\"([^\"]*)\"");
  std::smatch match;
  if (!std::regex_search(svg, match, pattern)) return {};
  std::vector<PlotPoint> points;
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
      if (space == std::string::npos || !units.count(text.substr(space + 1))) continue;
      if (at.second != PlotAxes::kPhaseBottom + 18) continue;
      decadeLabels.push_back({at.first, std::stod(text) * units.at(text.substr(space + 1))});
    }
    std::sort(decadeLabels.begin(), decadeLabels.end());
    ASSERT_GE(decadeLabels.size(), 3u);
    const Scale decades{decadeLabels.front().first, std::log10(decadeLabels.front().second),
                        decadeLabels.back().first, std::log10(decadeLabels.back().second)};
    for (const PlotMark& mark : request.marks) {
      EXPECT_LE(10 * decadeLabels.front().second, mark.hertz);
      EXPECT_GE(decadeLabels.back().second, 10 * mark.hertz);
    }
    ASSERT_TRUE(texts.count("0") && texts.count("-20"));
    std::vector<double> zeroYs;
    for (auto [i, end] = texts.equal_range("0"); i != end; ++i) {
      zeroYs.push_back(i->second.second - 4);
    }
    std::sort(zeroYs.begin(), zeroYs.end());  // the magnitude's 0 dB above the phase's 0
    const Scale decibelScale{zeroYs.front(), 0, texts.find("-20")->second.second - 4, -20};
    ASSERT_TRUE(texts.count("90") && texts.count("-90"));
    const Scale phaseScale{texts.find("90")->second.second - 4, 90,
                           texts.find("-90")->second.second - 4, -90};

    const auto magnitude = pathPoints(svg, "magnitude");
    ASSERT_GT(magnitude.size(), 600u);
    const double bottomDb = decibelScale.valueAt(PlotAxes::kMagnitudeBottom);
    for (const PlotPoint& p : magnitude) {
      const double hertz = std::pow(10.0, decades.valueAt(p.x));
      const double db = std::max(bottomDb, decibels(std::abs(responseOf(request.design, hertz))));
      ASSERT_NEAR(decibelScale.valueAt(p.y), db,
                  0.5 * std::abs(decibelScale.value2 / (decibelScale.at2 - decibelScale.at1)))
          << hertz << " Hz";
    }
    std::size_t phasePoints = 0;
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
    EXPECT_EQ(phasePoints, magnitude.size());
    for (const PlotMark& mark : request.marks) EXPECT_TRUE(texts.count(mark.label)) << mark.label;
    for (const char* title : {"magnitude (dB)", "phase (degrees)", "frequency (Hz)"}) {
      EXPECT_TRUE(texts.count(title)) << title;
    }
    // The band's colour appears with the spread only.
    EXPECT_EQ(svg.find("fill=\"#78aae6\"") != std::string::npos, request.spread.has_value());
  }
}

TEST(ResponsePlot, ShadesTheBandEveryCornerKeepsTo) {
  const PlotScene scene = responsePlot(kNotch);
  const PlotAxes axes = axesFor(kNotch);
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
  for (std::size_t i = 0; i < columns; ++i) {
    const PlotPoint upper = band->points[i], lower = band->points[band->points.size() - 1 - i];
    ASSERT_EQ(upper.x, lower.x);
    const double y =
        axes.magnitudeYOf(decibels(std::abs(responseOf(kNotch.design, axes.hertzAt(upper.x)))));
    ASSERT_LE(upper.y, y + 1e-9);
    ASSERT_GE(lower.y, y - 1e-9);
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
    const int x = static_cast<int>(axes.xOf(hertz));
    double sum = 0;
    int count = 0;
    for (int y = static_cast<int>(PlotAxes::kMagnitudeTop); y < PlotAxes::kMagnitudeBottom; ++y) {
      const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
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
  for (const char* bad : {"a.jpg", "svg", "a.svg.txt", ""})
    EXPECT_EQ(plotFormatOf(bad), std::nullopt) << bad;
}

TEST(PlotFile, IsWrittenWholeOrNotAtAll) {
  ScratchFolder folder;
  const PlotScene scene = responsePlot(kLow);
  // A plot over an older file replaces it whole.
  const auto plot = folder.path() / "low.svg";
  std::ofstream(plot) << "old";
  writePlot(plot, PlotFormat::svg, scene);
  std::ifstream in(plot);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, svgOf(scene));
  // Failures name the file and leave nothing behind.
  std::filesystem::create_directory(folder.path() / "taken.svg");
  std::ofstream(folder.path() / "file") << "x";
  for (const auto& bad : {folder.path() / "missing" / "p.svg", folder.path() / "file" / "p.png",
                          folder.path() / "taken.svg"}) {
    SCOPED_TRACE(bad.string());
    try {
      writePlot(bad, PlotFormat::svg, scene);
      ADD_FAILURE() << "written";
    } catch (const PlotFileError& error) {
      EXPECT_EQ(std::string(error.what()).rfind("cannot write " + bad.string() + ": ", 0), 0u)
          << error.what();
    }
  }
  const std::vector<std::string> left = {"file", "low.svg", "taken.svg"};
  EXPECT_EQ(folder.names(), left);
}

TEST(ResponsePlot, LabelsFrequenciesWithTheirPrefix) {
  const std::pair<double, const char*> cases[] = {
      {59.5107, "59.51 Hz"}, {5636.2, "5.636 kHz"}, {1e6, "1 MHz"},     {0.1, "100 mHz"},
      {1, "1 Hz"},           {999.99, "1 kHz"},     {1.12e8, "112 MHz"}};
  for (auto [hertz, text] : cases) EXPECT_EQ(hertzText(hertz), text) << hertz;
}

}  // namespace
}  // namespace tolvanek
