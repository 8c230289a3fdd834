// --search and --neighbours in the design command: what they refuse, and the search in each
// format, its figures recomputed here from the parts each result names.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "command/joint_search.h"
#include "support/design_in_process.h"

namespace tolvanek {
namespace {

using nlohmann::json;

using Outcome = testing::DesignOutcome;

// A batch of "-" reads one line, a 1 kHz low pass.
Outcome design(std::vector<std::string> line, const AnalysisArguments& analysis,
               std::string format = "", std::string batch = "", bool utf8 = true) {
  return testing::runDesignInProcess({.line = std::move(line),
                                      .analysis = analysis,
                                      .format = std::move(format),
                                      .batch = std::move(batch),
                                      .input = "lowpass,1k,,1\n",
                                      .utf8 = utf8});
}

AnalysisArguments searching(std::string best = "", std::string neighbours = "") {
  AnalysisArguments a;
  a.search = true;
  a.searchBest = std::move(best);
  a.neighbours = std::move(neighbours);
  return a;
}

TEST(SearchOption, RefusesWhatItCannotTakeInOneLine) {
  const auto with = [](AnalysisArguments a, auto change) {
    change(a);
    return a;
  };
  const struct {
    AnalysisArguments analysis;
    std::string format;
    std::string batch;
    const char* message;
  } cases[] = {
      {with(AnalysisArguments{}, [](auto& a) { a.neighbours = "2"; }), "", "",
       "--neighbours goes with --search"},
      {searching("0"), "", "", "--search \"0\" is not a whole number from 1 to 1000"},
      {searching("1001"), "", "", "--search \"1001\" is not a whole number from 1 to 1000"},
      {searching("lowpass"), "", "", "--search \"lowpass\" is not a whole number"},
      {searching("", "0"), "", "", "--neighbours \"0\" is not a whole number from 1 to 20"},
      {searching("", "x"), "", "", "--neighbours \"x\" is not a whole number from 1 to 20"},
      {with(searching(), [](auto& a) { a.spread = true; }), "", "",
       "--spread analyses the design, not the search's results: give it without --search"},
      {with(searching(), [](auto& a) { a.alternatives = true; }), "", "", "--alternatives"},
      {with(searching(), [](auto& a) { a.plot = "p.svg"; }), "", "", "--plot"},
      {searching(), "spice", "", "--search writes text, json, csv, bom or kicad, not spice"},
      {searching(), "ngspice", "", "--search writes text, json, csv, bom or kicad, not ngspice"},
      {searching(), "", "-", "--search in a batch writes json, not csv"},
  };
  for (const auto& c : cases) {
    const Outcome run = design({"notch", "50"}, c.analysis, c.format, c.batch);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find(std::string("tolvanek: design: ") + c.message), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
  // The notch's corners take the capacitors' tolerance, which needs no --spread then.
  AnalysisArguments capacitors = searching("1");
  capacitors.capacitorTolerance = "5";
  EXPECT_EQ(design({"notch", "50"}, capacitors).status, 0);
}

// Each result's figures are those of its parts in the circuit; the notch's worst gain is the
// highest of its 64 corners, recomputed here; a pair is written as two of one value.
TEST(SearchOption, WritesEachResultsPartsAndFigures) {
  AnalysisArguments a = searching("6", "2");
  a.series = "E24";
  a.sourceOhms = "50";
  a.capacitorTolerance = "5";
  const Outcome run = design({"notch", "50"}, a, "json");
  ASSERT_EQ(run.status, 0) << run.err;
  const json search = json::parse(run.out).at("search");
  EXPECT_EQ(search.at("objective"), "worst_gain_at_request_db");
  EXPECT_EQ(search.at("neighbours"), 2);
  // Four ladder capacitors from 100 pF to 10 µF, each with 4 R, 5 R3 and 5 C3 at most.
  EXPECT_GT(search.at("candidates").get<int>(), 0);
  EXPECT_LE(search.at("candidates").get<int>(), 4 * 4 * 5 * 5);
  ASSERT_EQ(search.at("results").size(), 6u);
  bool pairSeen = false;
  double previous = -HUGE_VAL;
  for (const json& result : search.at("results")) {
    const json& parts = result.at("parts");
    DesignParts d{FilterKind::notch};
    d.circuit = {true, 50, std::nullopt, 0};
    for (const PartName p : kPartNames) {
      const json& part = parts.at(std::string(textOf(p)));
      const char* unit = isResistor(p) ? "ohms" : "farads";
      d.*partField(p) = part.at(unit).get<double>();
      if (part.contains("connection")) {
        pairSeen = true;
        EXPECT_EQ(part.at("connection"), "parallel");
        const auto values = part.at(std::string("values_") + unit).get<std::vector<double>>();
        ASSERT_EQ(values.size(), 2u);
        EXPECT_EQ(values[0], values[1]);
        EXPECT_EQ(isResistor(p) ? values[0] / 2 : values[0] * 2, d.*partField(p));
      }
    }
    long double worst = 0;
    for (unsigned corner = 0; corner < 64; ++corner) {
      DesignParts c = d;
      for (unsigned bit = 0; bit < 6; ++bit) {
        const double t = bit < 3 ? 0.01 : 0.05;
        double& v = c.*partField(kPartNames[bit]);
        v = d.*partField(kPartNames[bit]) * ((corner >> bit & 1) != 0 ? 1 + t : 1 - t);
      }
      worst = std::max(worst, std::norm(loadedGain(c, 50)));
    }
    const double gain = result.at("achieved").at("worst_gain_at_request_db");
    EXPECT_NEAR(gain, 10 * std::log10(static_cast<double>(worst)), 1e-9);
    EXPECT_GE(gain, previous);
    previous = gain;
    std::vector<long double> figures(2);
    figuresInCircuit(d, figures);
    EXPECT_EQ(result.at("achieved").at("notch_hz").get<double>(), static_cast<double>(figures[0]));
  }
  EXPECT_TRUE(pairSeen) << "no pair among the six: pick a case that has one";

  const Outcome text = design({"notch", "50"}, a);
  EXPECT_NE(text.out.find("in parallel"), std::string::npos);
  EXPECT_NE(text.out.find("Search: the 6 best of "), std::string::npos) << text.out;
}

// Without UTF-8 the table's columns stay where they are with "Ohm" and "u" for the signs, also
// after a pair whose ohm sign lies inside its column.
TEST(SearchOption, KeepsTheTablesColumnsWithoutUtf8) {
  AnalysisArguments a = searching("5");
  a.series = "E24";
  const Outcome utf8 = design({"notch", "60"}, a);
  const Outcome ascii = design({"notch", "60"}, a, "", "", false);
  ASSERT_EQ(ascii.status, 0) << ascii.err;
  ASSERT_NE(ascii.out.find("2 x 27 kOhm in parallel"), std::string::npos) << ascii.out;
  std::istringstream wide(utf8.out.substr(utf8.out.find("\n  #"))),
      narrow(ascii.out.substr(ascii.out.find("\n  #")));
  std::string u, n;
  std::getline(wide, u), std::getline(narrow, n);  // the line end before the table
  int rows = 0;
  while (std::getline(wide, u) && std::getline(narrow, n)) {
    ++rows;
    // Where each column starts: after a run of two blanks or more.
    const auto starts = [](const std::string& line, bool signs) {
      std::vector<std::size_t> at;
      std::size_t column = 0;
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (signs && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
        if (i >= 2 && line[i] != ' ' && line[i - 1] == ' ' && line[i - 2] == ' ') {
          at.push_back(column);
        }
        ++column;
      }
      return at;
    };
    EXPECT_EQ(starts(u, true), starts(n, false)) << u << "\n" << n;
  }
  EXPECT_EQ(rows, 6);
}

TEST(SearchOption, WritesARowForEachResultInCsv) {
  const Outcome run = design({"bandpass", "300", "3400"}, searching("3"), "csv");
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string header, line;
  std::getline(lines, header);
  EXPECT_EQ(header.find("rank,kind,"), 0u);
  int rows = 0;
  const std::size_t columns = std::count(header.begin(), header.end(), ',');
  while (std::getline(lines, line)) {
    ++rows;
    EXPECT_EQ(line.find(std::to_string(rows) + ",bandpass,,300,3400,"), 0u) << line;
    EXPECT_EQ(static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')), columns);
  }
  EXPECT_EQ(rows, 3);
}

// In a circuit a low pass's results give their passband gain: at DC the source, R1 and the
// load's resistance divide, RL / (Rs + R1 + RL).
TEST(SearchOption, GivesEachLoadedResultsPassbandGain) {
  AnalysisArguments a = searching("3");
  a.sourceOhms = "1k";
  a.loadOhms = "10k";
  a.loadFarads = "20p";
  a.partSets.capacitors = "E12";
  a.partSets.resistors = "E24";
  const Outcome run = design({"lowpass", "10k"}, a, "json");
  ASSERT_EQ(run.status, 0) << run.err;
  const json report = json::parse(run.out);
  ASSERT_EQ(report.at("search").at("results").size(), 3u);
  for (const json& result : report.at("search").at("results")) {
    const double r1 = result.at("parts").at("R1").at("ohms");
    EXPECT_NEAR(result.at("achieved").at("passband_gain_db").get<double>(),
                20 * std::log10(10e3 / (1e3 + r1 + 10e3)), 1e-9)
        << result.dump();
  }
}

}  // namespace
}  // namespace tolvanek
