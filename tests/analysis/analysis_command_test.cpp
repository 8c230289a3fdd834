// The analysis options of tolvanek design, run as the command line runs them: what each adds to
// the report, recomputed here from the parts it names, and the one line and status of each
// input the command cannot take.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "command/analysis/response_plot.h"
#include "command/network/band_pass.h"
#include "command/network/twin_t_notch.h"
#include "support/design_in_process.h"
#include "support/scratch_folder.h"

namespace tolvanek {
namespace {

using nlohmann::json;
using testing::ScratchFolder;

using Outcome = testing::DesignOutcome;

// One run of the command: KIND FREQUENCY... with the analysis options, the format and the
// tolerance as typed (empty for none); `batch` in place of the line's design.
Outcome design(std::vector<std::string> line, const AnalysisArguments& analysis,
               std::string format = "", std::string tolerance = "", std::string batch = "") {
  return testing::runDesignInProcess({.line = std::move(line),
                                      .analysis = analysis,
                                      .format = std::move(format),
                                      .tolerance = std::move(tolerance),
                                      .batch = std::move(batch)});
}

AnalysisArguments spread() {
  AnalysisArguments a;
  a.spread = true;
  return a;
}

struct BadCase {
  const char* what;
  std::vector<std::string> line;
  AnalysisArguments analysis;
  std::string format;
  int status;
  const char* message;
};

TEST(AnalysisOptions, RefuseWhatTheyCannotTakeInOneLine) {
  ScratchFolder folder;
  const auto with = [](auto change) {
    AnalysisArguments a;
    change(a);
    return a;
  };
  const std::string unwritable = (folder.path() / "no" / "plot.svg").string();
  const BadCase cases[] = {
      {"no samples",
       {"notch", "60"},
       with([](auto& a) { a.spread = true, a.samples = "0"; }),
       "",
       2,
       "--samples \"0\" is not a whole number from 1 to 100000000"},
      {"too many samples",
       {"notch", "60"},
       with([](auto& a) { a.spread = true, a.samples = "100000001"; }),
       "",
       2,
       "--samples"},
      {"samples in words",
       {"notch", "60"},
       with([](auto& a) { a.spread = true, a.samples = "1e4"; }),
       "",
       2,
       "--samples"},
      {"seed in words",
       {"notch", "60"},
       with([](auto& a) { a.spread = true, a.seed = "x"; }),
       "",
       2,
       "--seed \"x\" is not a whole number"},
      {"negative seed",
       {"notch", "60"},
       with([](auto& a) { a.spread = true, a.seed = "-1"; }),
       "",
       2,
       "--seed"},
      {"samples alone",
       {"notch", "60"},
       with([](auto& a) { a.samples = "5"; }),
       "",
       2,
       "--samples goes with --spread"},
      {"capacitor tolerance",
       {"notch", "60"},
       with([](auto& a) { a.spread = true, a.capacitorTolerance = "ten"; }),
       "",
       2,
       "--cap-tolerance \"ten\" is not a percentage of at least 0 and below 100"},
      {"capacitor tolerance of 100 %",
       {"notch", "60"},
       with([](auto& a) { a.spread = true, a.capacitorTolerance = "100%"; }),
       "",
       2,
       "--cap-tolerance \"100%\" is not a percentage of at least 0 and below 100"},
      {"unknown series",
       {"lowpass", "1k"},
       with([](auto& a) { a.series = "E6"; }),
       "",
       2,
       "unknown series \"E6\": choose E12, E24, E48, E96 or E192"},
      {"compensated notch",
       {"notch", "60"},
       with([](auto& a) { a.compensate = true; }),
       "",
       2,
       "--compensate is for a bandpass only"},
      {"plot of another kind",
       {"notch", "60"},
       with([](auto& a) { a.plot = "plot.jpg"; }),
       "",
       2,
       "--plot \"plot.jpg\": name a FILE.svg or FILE.png"},
      {"spread as spice", {"notch", "60"}, spread(), "spice", 2, "not spice"},
      {"alternatives as csv",
       {"notch", "60"},
       with([](auto& a) { a.alternatives = true; }),
       "csv",
       2,
       "--alternatives writes text or json, not csv"},
      {"plot that cannot be written",
       {"notch", "60"},
       with([&](auto& a) { a.plot = unwritable; }),
       "",
       1,
       "cannot write"},
      {"refused frequency",
       {"notch", "0"},
       spread(),
       "",
       1,
       "0 Hz: a cutoff frequency cannot be 0"},
      {"no compensation for these capacitors",
       {"bandpass", "20", "20k"},
       with([](auto& a) { a.compensate = true; }),
       "",
       1,
       "the upper cutoff must be at least 4006 times the lower, not 1000"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = design(c.line, c.analysis, c.format);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("tolvanek: design: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_TRUE(folder.empty());
  // A batch refuses what no line of it could take, before its first line.
  const std::pair<AnalysisArguments, std::string> batchCases[] = {
      {with([](auto& a) { a.plot = "batch.svg"; }), "--plot draws one design, not a batch"},
      {with([](auto& a) { a.alternatives = true; }), "--alternatives writes text or json, not csv"},
      {with([](auto& a) { a.samples = "0"; }), "--samples goes with --spread"},
  };
  for (const auto& [analysis, message] : batchCases) {
    const Outcome batch = design({}, analysis, "csv", "", "-");
    EXPECT_EQ(batch.status, 2);
    EXPECT_EQ(batch.out, "");
    EXPECT_NE(batch.err.find(message), std::string::npos) << batch.err;
  }
  EXPECT_TRUE(folder.empty());
}

TEST(Spread, ReportsTheCornersAndTheDrawsOfTheDesign) {
  AnalysisArguments a = spread();
  a.samples = "4000";
  a.seed = "7";
  const Outcome run = design({"notch", "60"}, a, "json", "5");
  ASSERT_EQ(run.status, 0) << run.err;
  const json report = json::parse(run.out);
  const json& s = report["spread"];
  EXPECT_EQ(s["corners"], 64);
  EXPECT_EQ(s["samples"], 4000);
  EXPECT_EQ(s["seed"], 7);
  EXPECT_EQ(s["capacitor_tolerance_percent"], 10.0);
  for (const auto& [typed, percent] : {std::pair{"5%", 5.0}, {"2.5 %", 2.5}, {"99.999", 99.999}}) {
    AnalysisArguments capacitors = a;
    capacitors.capacitorTolerance = typed;
    const Outcome taken = design({"notch", "60"}, capacitors, "json", "5");
    ASSERT_EQ(taken.status, 0) << typed << ": " << taken.err;
    EXPECT_EQ(json::parse(taken.out)["spread"]["capacitor_tolerance_percent"], percent) << typed;
  }
  const double notch = report["achieved"]["notch_hz"];
  EXPECT_NEAR(s["notch_hz"]["nominal"].get<double>(), notch, 1e-9 * notch);
  for (const char* figure : {"notch_hz", "depth_db"}) {
    SCOPED_TRACE(figure);
    const json& f = s[figure];
    EXPECT_LE(f["p5"].get<double>(), f["p50"].get<double>());
    EXPECT_LE(f["p50"].get<double>(), f["p95"].get<double>());
    EXPECT_LE(f["p95"].get<double>(), f["worst_highest"].get<double>());
  }
  EXPECT_GE(s["notch_hz"]["p5"].get<double>(), s["notch_hz"]["worst_lowest"].get<double>());
  EXPECT_FALSE(s["depth_db"].contains("worst_lowest"));  // a null can lie inside the corners
  // The same seed gives the same figures; another seed other ones.
  EXPECT_EQ(design({"notch", "60"}, a, "json", "5").out, run.out);
  a.seed = "8";
  EXPECT_NE(design({"notch", "60"}, a, "json", "5").out, run.out);
}

TEST(Spread, GivesTheSameReportOnOneCoreAsOnAll) {
  // Enough samples that the percentiles come from windows around a held first share.
  AnalysisArguments a = spread();
  a.samples = "300000";
  a.seed = "12345678901234567890";
  const Outcome all = design({"notch", "60"}, a, "json", "5");
  ASSERT_EQ(all.status, 0) << all.err;
  cpu_set_t cores;
  ASSERT_EQ(sched_getaffinity(0, sizeof cores, &cores), 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  int first = 0;
  while (!CPU_ISSET(first, &cores)) ++first;
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const Outcome alone = design({"notch", "60"}, a, "json", "5");
  ASSERT_EQ(sched_setaffinity(0, sizeof cores, &cores), 0);
  EXPECT_EQ(alone.out, all.out);
}

TEST(Spread, AddsItsColumnsToTheCsvRowAndItsTableToTheText) {
  const Outcome csv = design({"bandpass", "50", "5k"}, spread(), "csv");
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::string header = csv.out.substr(0, csv.out.find('\n'));
  const std::string row = csv.out.substr(header.size() + 1);
  EXPECT_EQ(std::count(header.begin(), header.end(), ','), std::count(row.begin(), row.end(), ','));
  for (const char* column : {"lower_hz_worst_lowest", "upper_hz_p95", "peak_gain_db_p50"}) {
    EXPECT_NE(header.find(column), std::string::npos) << column;
  }
  const Outcome text = design({"lowpass", "1k"}, spread());
  EXPECT_NE(text.out.find("worst case over 4 corners, 10000 samples (seed 1)"), std::string::npos)
      << text.out;
}

// The columns where the cells of a table's line start: after a run of two spaces or more, so that
// "an exact null -" with one space between is one cell. Counted in characters, not bytes.
std::vector<std::size_t> cellStarts(const std::string& line) {
  std::vector<std::size_t> starts;
  std::size_t column = 0, spaces = 2;
  for (unsigned char c : line) {
    if ((c & 0xC0) == 0x80) continue;
    if (c != ' ' && spaces >= 2) starts.push_back(column);
    spaces = c == ' ' ? spaces + 1 : 0;
    ++column;
  }
  return starts;
}

TEST(Spread, TheTextTableLinesUpAndSaysWhatItsCornersAre) {
  AnalysisArguments exact = spread();
  exact.capacitorTolerance = "0";
  const struct {
    std::vector<std::string> line;
    AnalysisArguments analysis;
    int figures;
    const char* legend;
  } cases[] = {
      // A balanced twin T: its nominal depth is an exact null, the widest text of a cell.
      {{"notch", "50"}, exact, 2, "a depth's highest is its shallowest"},
      {{"bandpass", "50", "5k"}, spread(), 3, "the share of the samples below each point"},
      {{"lowpass", "1k"}, spread(), 1, "the share of the samples below each point"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.front());
    const Outcome run = design(c.line, c.analysis);
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out.substr(run.out.find("\nSpread: ") + 1));
    std::string line;
    std::getline(lines, line);  // the spread's title
    std::getline(lines, line);
    const std::vector<std::size_t> columns = cellStarts(line);
    ASSERT_EQ(columns.size(), 6u) << line;
    for (int f = 0; f < c.figures; ++f) {
      std::getline(lines, line);
      std::vector<std::size_t> cells = cellStarts(line);
      ASSERT_FALSE(cells.empty());
      cells.erase(cells.begin());  // the figure's name
      EXPECT_EQ(cells, columns) << line;
    }
    std::getline(lines, line);
    EXPECT_TRUE(line.starts_with("  (lowest and highest over every corner; ")) << line;
    EXPECT_NE(line.find(c.legend), std::string::npos) << line;
  }
}

// The cutoff, edges or notch of a design from its parts, by the command's own responses.
json figuresOf(const json& parts, const std::string& kind) {
  const auto v = [&](const char* name) { return parts[name].get<long double>(); };
  if (kind == "bandpass") {
    const BandPassResponse b = bandPassResponse({v("R1"), v("C1"), v("R2"), v("C2")});
    return {{"lower_hz", static_cast<double>(b.lowerHz)},
            {"upper_hz", static_cast<double>(b.upperHz)}};
  }
  if (kind == "notch") {
    const NotchResponse n = notchResponse({v("R1"), v("R2"), v("R3"), v("C1"), v("C2"), v("C3")});
    return {{"notch_hz", static_cast<double>(n.notchHz)},
            {"depth_db", static_cast<double>(n.depthDb)}};
  }
  return {{"cutoff_hz", static_cast<double>(rcCutoffHz(v("R1"), v("C1")))}};
}

TEST(Alternatives, GiveFiguresThatTheirPartsGive) {
  AnalysisArguments a;
  a.alternatives = true;
  const std::vector<std::pair<std::vector<std::string>, std::string>> designs = {
      {{"lowpass", "1178000"}, "10"}, {{"bandpass", "50", "5000"}, "1"}, {{"notch", "60"}, "5"}};
  for (const auto& [line, tolerance] : designs) {
    SCOPED_TRACE(line.front());
    const Outcome run = design(line, a, "json", tolerance);
    ASSERT_EQ(run.status, 0) << run.err;
    const json report = json::parse(run.out);
    const std::string kind = report["kind"];
    json parts;
    for (const auto& [name, part] : report["parts"].items()) {
      parts[name] = part.contains("ohms") ? part["ohms"] : part["farads"];
    }
    const json requested = report["requested"];
    for (const auto& [resistor, entry] : report["alternatives"].items()) {
      for (const char* choice : {"other_neighbour", "best_pair", ""}) {
        if (*choice && !entry.contains(choice)) continue;
        const json& c = *choice ? entry[choice] : entry;
        if (!c.contains("values_ohms")) continue;
        SCOPED_TRACE(resistor + " " + choice);
        // Its resistance from its values, then the figures from the parts with it.
        const auto values = c["values_ohms"].get<std::vector<double>>();
        const double ohms = values.size() == 1 ? values[0]
                            : c["connection"] == "series"
                                ? values[0] + values[1]
                                : values[0] * values[1] / (values[0] + values[1]);
        EXPECT_NEAR(c["ohms"].get<double>(), ohms, 1e-9 * ohms);
        json altered = parts;
        if (resistor == "R3_as_two_R1_in_parallel") {
          altered["R3"] = ohms;
        } else {
          altered[resistor] = ohms;
          if (kind == "notch" && resistor == "R1") altered["R2"] = ohms;
        }
        // A part chosen along with it (the notch's R3, the band pass's other resistor).
        if (c.contains("with")) {
          for (const auto& [name, with] : c["with"].items()) altered[name] = with["ohms"];
        }
        const json figures = figuresOf(altered, kind);
        for (const auto& [figure, value] : figures.items()) {
          if (figure == "depth_db" && value.get<double>() < -200) {
            EXPECT_TRUE(c[figure].is_null());
            continue;
          }
          const double within = figure == "depth_db" ? 1e-4 : 1e-7 * value.get<double>();
          EXPECT_NEAR(c[figure].get<double>(), value.get<double>(), within) << figure;
        }
        const json& improvement = c["improvement"];
        if (kind == "lowpass" || kind == "notch") {
          const double wanted = requested["cutoff_hz"];
          const double got = figures[kind == "notch" ? "notch_hz" : "cutoff_hz"];
          EXPECT_NEAR(c["error_percent"].get<double>(), (got - wanted) / wanted * 100, 1e-6);
          if (kind == "lowpass") {
            EXPECT_NEAR(improvement["achieved"].get<double>(),
                        std::abs(got - wanted) / wanted * 100, 1e-6);
            // 1/(2 pi R C) is lowest with both parts at their upper ends, highest at the lower.
            const double r = 0.10, cap = 0.10;
            const double band = (got / ((1 - r) * (1 - cap)) - got / ((1 + r) * (1 + cap))) / 2;
            EXPECT_NEAR(improvement["tolerance_band_percent"].get<double>(), band / wanted * 100,
                        1e-6);
          }
        } else {
          const double lower = requested["lower_hz"], upper = requested["upper_hz"];
          const double lowerError = (figures["lower_hz"].get<double>() - lower) / lower * 100;
          const double upperError = (figures["upper_hz"].get<double>() - upper) / upper * 100;
          EXPECT_NEAR(c["lower_error_percent"].get<double>(), lowerError, 1e-6);
          EXPECT_NEAR(improvement["achieved"].get<double>(),
                      std::max(std::abs(lowerError), std::abs(upperError)), 1e-5);
        }
      }
    }
    if (kind == "notch") {
      // R1 = R2 and C3 = 2 C1: two R1 in parallel give an exact null.
      EXPECT_TRUE(report["alternatives"]["R3_as_two_R1_in_parallel"]["depth_db"].is_null());
    }
  }
}

// The alternatives choose together the parts that only work together: the band pass's
// resistors aim at their loading-corrected values, and the balanced notch's R1 and R2 come with
// the R3 that keeps its balance, so that the best pair puts the figure on the request instead of
// giving away the design's own rejection; each says whether its gain is lost in the tolerances.
TEST(Alternatives, ChooseTogetherWhatWorksTogether) {
  AnalysisArguments a;
  a.alternatives = true;
  const json bandPass = json::parse(design({"bandpass", "50", "5k"}, a, "json").out);
  for (const char* resistor : {"R1", "R2"}) {
    SCOPED_TRACE(resistor);
    const json& entry = bandPass["alternatives"][resistor];
    EXPECT_TRUE(entry["loading_corrected"].get<bool>());
    // The design's own edges are 10 % and 12.7 % off; the pair of pairs puts both on the request.
    const json& best = entry["best_pair"];
    EXPECT_TRUE(best.contains("with"));
    EXPECT_LT(std::abs(best["lower_error_percent"].get<double>()), 0.01);
    EXPECT_LT(std::abs(best["upper_error_percent"].get<double>()), 0.01);
    EXPECT_NEAR(best["improvement"]["own"].get<double>(),
                bandPass["achieved"]["upper_error_percent"].get<double>(), 1e-9);
    // 12.7 points gained against a band of about 11 % for 1 % resistors and 10 % capacitors.
    EXPECT_FALSE(best["improvement"]["within_tolerance_band"].get<bool>());
  }

  const Outcome text = design({"notch", "50"}, a, "", "1");
  const json notch = json::parse(design({"notch", "50"}, a, "json", "1").out);
  const json& alternatives = notch["alternatives"];
  EXPECT_EQ(alternatives["judged_by"], "gain_at_request_db");
  const json& best = alternatives["R1"]["best_pair"];
  const double own = best["improvement"]["own"];
  EXPECT_LT(best["gain_at_request_db"].get<double>(), own - 20) << best.dump();
  EXPECT_LT(best["depth_db"].get<double>(), -80) << "the balance kept";
  ASSERT_TRUE(best["with"].contains("R3"));
  const double r1 = best["ohms"], r3 = best["with"]["R3"]["ohms"];
  EXPECT_NEAR(r3 / r1, 0.5, 1e-3);
  // With 10 % capacitors the worst corner's rejection is far above the design's own at 50 Hz.
  EXPECT_TRUE(best["improvement"]["within_tolerance_band"].get<bool>());
  EXPECT_GT(best["improvement"]["worst_corner_db"].get<double>(), own);
  EXPECT_NE(text.out.find("better by 43.1 dB, within the tolerance band: its worst corner gives"),
            std::string::npos)
      << text.out;

  // Exact capacitors narrow the band an improvement is measured against to the resistors'.
  a.spread = true, a.samples = "10", a.capacitorTolerance = "0";
  const json tight = json::parse(design({"lowpass", "1k"}, a, "json", "1").out);
  const json& pair = tight["alternatives"]["R1"]["best_pair"]["improvement"];
  EXPECT_EQ(tight["alternatives"]["capacitor_tolerance_percent"], 0.0);
  EXPECT_NEAR(pair["tolerance_band_percent"].get<double>(), 1.0, 0.01);
  // 0.71 points gained are still less than the 1 % resistors' own band.
  EXPECT_NEAR(pair["better_by_points"].get<double>(), 0.715, 0.001);
  EXPECT_TRUE(pair["within_tolerance_band"].get<bool>()) << pair.dump();
}

TEST(Series, SnapsToTheChosenSeries) {
  // 1000 Hz asks for 1589.9999 ohms: E192 has 1.58 and 1.60, and 1.58 is the nearer by 0.0002.
  const std::pair<const char*, double> cases[] = {
      {"E12", 1500}, {"E24", 1600}, {"E48", 1620}, {"E96", 1580}, {"E192", 1580}};
  for (auto [series, ohms] : cases) {
    AnalysisArguments a;
    a.series = series;
    const Outcome run = design({"lowpass", "1000"}, a, "json");
    ASSERT_EQ(run.status, 0) << run.err;
    const json report = json::parse(run.out);
    EXPECT_EQ(report["series"], series);
    EXPECT_EQ(report["table"], series);
    EXPECT_EQ(report["parts"]["R1"]["ohms"].get<double>(), ohms) << series;
  }
}

TEST(Compensation, PutsTheExactEdgesOnTheRequestAndReportsTheSnappedOnes) {
  AnalysisArguments a;
  a.compensate = true;
  const Outcome run = design({"bandpass", "50", "5000"}, a, "json");
  ASSERT_EQ(run.status, 0) << run.err;
  const json report = json::parse(run.out);
  const long double r1 = report["compensation"]["exact_R1_ohms"].get<double>();
  const long double r2 = report["compensation"]["exact_R2_ohms"].get<double>();
  const BandPassResponse exact = bandPassResponse({r1, 1e-7f, r2, 1e-6f});
  EXPECT_NEAR(static_cast<double>(exact.lowerHz), 50, 50e-9);
  EXPECT_NEAR(static_cast<double>(exact.upperHz), 5000, 5000e-9);
  EXPECT_EQ(report["parts"]["R1"]["ohms"].get<double>(), 365);
  EXPECT_EQ(report["parts"]["R2"]["ohms"].get<double>(), 2740);
  // The snapped parts' edges, recomputed: closer to the request than the uncorrected design's.
  const auto snapped =
      figuresOf({{"R1", 365}, {"C1", 1e-7f}, {"R2", 2740}, {"C2", 1e-6f}}, "bandpass");
  EXPECT_NEAR(report["achieved"]["lower_hz"].get<double>(), snapped["lower_hz"].get<double>(),
              1e-9 * 50);
  EXPECT_LT(std::abs(report["achieved"]["upper_error_percent"].get<double>()), 1.0);
}

TEST(Plot, IsWrittenBesideTheReport) {
  ScratchFolder folder;
  for (const char* name : {"notch.svg", "notch.png"}) {
    AnalysisArguments a = spread();
    a.plot = (folder.path() / name).string();
    const Outcome run = design({"notch", "60"}, a, "json", "5");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(json::parse(run.out)["plot"], a.plot);
    ASSERT_TRUE(std::filesystem::exists(a.plot));
    EXPECT_GT(std::filesystem::file_size(a.plot), 1000u);
  }
  std::ifstream in(folder.path() / "notch.svg");
  const std::string svg((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(svg.find("requested 60 Hz"), std::string::npos);
  EXPECT_NE(svg.find("notch 59.51 Hz, -46.65 dB"), std::string::npos);
  EXPECT_NE(svg.find("shaded: the magnitude over every corner"), std::string::npos);
}

std::string contentOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The names in a folder, hidden ones too.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The magnitude axis reaches a notch's depth, whose null lies between the pixel columns, and
// the curve is drawn down to it; an exact null takes the axis to its floor of -120 dB.
TEST(Plot, MagnitudeAxisReachesTheNotchDepth) {
  ScratchFolder folder;
  const std::pair<const char*, const char*> cases[] = {
      {"12.303", "1"}, {"13.7", "1"}, {"330", "1"},    {"4.7k", "1"},
      {"60", "5"},     {"1k", "10"},  {"79.577", "5"}, {"680", "5"}};  // the last two null exactly
  for (auto [hertz, tolerance] : cases) {
    SCOPED_TRACE(std::string(hertz) + " Hz, " + tolerance + " %");
    AnalysisArguments a;
    a.plot = folder.path() / "notch.svg";
    const Outcome run = design({"notch", hertz}, a, "json", tolerance);
    ASSERT_EQ(run.status, 0) << run.err;
    const json depth = json::parse(run.out)["achieved"]["depth_db"];
    const std::string svg = contentOf(a.plot);
    // The magnitude's labels: the value of each grid line, right of which it stands.
    std::map<double, double> lineOf;  // dB to y
    const std::regex label(R"re(<text x="74.00" y="([0-9.]+)"[^>]*>(-?[0-9]+)</text>)re");
    for (std::sregex_iterator i(svg.begin(), svg.end(), label), end; i != end; ++i) {
      const double y = std::stod((*i)[1]) - 4;
      if (y <= PlotAxes::kMagnitudeBottom + 0.5) lineOf[std::stod((*i)[2])] = y;
    }
    ASSERT_GE(lineOf.size(), 2u);
    const auto [floorDb, floorY] = *lineOf.begin();
    const auto [topDb, topY] = *lineOf.rbegin();
    EXPECT_EQ(floorY, PlotAxes::kMagnitudeBottom);
    std::smatch path;
    ASSERT_TRUE(std::regex_search(svg, path, std::regex("<path id=\"magnitude\" d=\"([^\"]*)\"")));
    std::istringstream points(std::regex_replace(path[1].str(), std::regex("[ML,]"), " "));
    double deepest = 0;
    for (double x, y; points >> x >> y;) deepest = std::max(deepest, y);
    const double deepestDb = topDb + (deepest - topY) * (floorDb - topDb) / (floorY - topY);
    if (depth.is_null()) {
      EXPECT_EQ(floorDb, -120);
      EXPECT_EQ(deepest, PlotAxes::kMagnitudeBottom);
    } else {
      EXPECT_LE(floorDb, depth.get<double>());
      EXPECT_NEAR(deepestDb, depth.get<double>(), 0.5 * (topDb - floorDb) / (floorY - topY));
    }
  }
}

// The built program run through the shell, after the shell commands `before`: its status and
// the lines of its standard error.
struct ProgramOutcome {
  int status;
  std::vector<std::string> errors;
};

ProgramOutcome runProgram(const std::string& arguments, const std::filesystem::path& folder,
                          const std::string& before = "") {
  const std::filesystem::path errors = folder.parent_path() / (folder.filename().string() + ".err");
  const std::string command = "cd '" + folder.string() + "' && " + before + "'" + TOLVANEK_BINARY +
                              "' " + arguments + " >/dev/null 2>'" + errors.string() + "'";
  const int status = std::system(command.c_str());
  ProgramOutcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}};
  std::istringstream lines(contentOf(errors));
  for (std::string line; std::getline(lines, line);) outcome.errors.push_back(line);
  std::filesystem::remove(errors);
  return outcome;
}

// A plot beyond the file size limit fails as any write does, in one line with status 1, and
// leaves the folder as it was, whether it was to be a new file, replace one or overwrite one
// with two names. The limit's signal keeps its default action, which would end the program.
TEST(Plot, FileSizeLimitLeavesTheFolderAsItWas) {
  const std::string limit = "ulimit -f 8 && ";  // 4 KiB in 512-byte blocks; the plot has more
  for (const char* what : {"new", "replaced", "linked"}) {
    SCOPED_TRACE(what);
    ScratchFolder folder;
    if (std::string(what) != "new") std::ofstream(folder.path() / "plot.png") << "old";
    if (std::string(what) == "linked") {
      std::filesystem::create_hard_link(folder.path() / "plot.png", folder.path() / "other.png");
    }
    const std::vector<std::string> before = namesIn(folder.path());
    const ProgramOutcome run = runProgram("design notch 60 --plot plot.png", folder.path(), limit);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.errors,
        (std::vector<std::string>{"tolvanek: design: cannot write plot.png: File too large"}));
    EXPECT_EQ(namesIn(folder.path()), before);
    for (const std::string& name : before) EXPECT_EQ(contentOf(folder.path() / name), "old");
  }
}

// A full disk, and a link to a device that is always full: one line, and the old plot kept.
TEST(Plot, FullDiskGivesOneLineAndKeepsTheOldPlot) {
  ScratchFolder folder;
  std::filesystem::create_symlink("/dev/full", folder.path() / "full.png");
  const ProgramOutcome full = runProgram("design notch 60 --plot full.png", folder.path());
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.errors, (std::vector<std::string>{
                             "tolvanek: design: cannot write full.png: No space left on device"}));
  if (std::system("unshare -rm true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no private mount namespace for a small file system";
  }
  // 12 KiB: the old plot and a part of the new one.
  std::filesystem::create_directory(folder.path() / "disk");
  const std::string command = "cd '" + folder.path().string() +
                              "' && unshare -rm sh -c 'mount -t tmpfs -o size=12k tmpfs disk && "
                              "echo old >disk/plot.png && '\"'" +
                              TOLVANEK_BINARY +
                              "'\"' design notch 60 --plot disk/plot.png >/dev/null 2>errors; "
                              "echo $? >status; ls -A disk >listed; cat disk/plot.png >kept'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(contentOf(folder.path() / "status"), "1\n");
  EXPECT_EQ(contentOf(folder.path() / "errors"),
            "tolvanek: design: cannot write disk/plot.png: No space left on device\n");
  EXPECT_EQ(contentOf(folder.path() / "listed"), "plot.png\n");
  EXPECT_TRUE(contentOf(folder.path() / "kept") == "old\n");
}

// The signals that end the program, sent at moments spread over a run: the plot is there whole
// or not at all, and no hidden temporary file stays.
TEST(Plot, EndingSignalsLeaveNoTemporaryFile) {
  ScratchFolder folder;
  const std::string plot = (folder.path() / "plot.png").string();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    for (int moment = 0; moment < 12; ++moment) {
      SCOPED_TRACE(std::string(strsignal(signal)) + " after " + std::to_string(4 * moment) + " ms");
      const pid_t child = ::fork();
      if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::freopen("/dev/null", "w", stdout);
        ::freopen("/dev/null", "w", stderr);
        ::execl(TOLVANEK_BINARY, TOLVANEK_BINARY, "design", "notch", "60", "--plot", plot.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
      }
      ::usleep(static_cast<useconds_t>(4000 * moment));
      ::kill(child, signal);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      for (const std::string& name : namesIn(folder.path())) {
        ASSERT_EQ(name, "plot.png");
        const std::string png = contentOf(plot);
        ASSERT_EQ(png.substr(1, 3), "PNG");
        ASSERT_EQ(png.substr(png.size() - 8, 4), "IEND");
      }
      std::filesystem::remove(plot);
    }
  }
}

}  // namespace
}  // namespace tolvanek
