// The part sets on the command line: the sets and their bounds, the capacitors a design takes
// from a set, the alias --series, stock files in a design and in a batch, and one line for what
// the options cannot take.

#include "command/part_sets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "command/batch_rows.h"
#include "command/command_run.h"
#include "command/filter_design.h"
#include "command/part_set_design.h"
#include "command/search_values.h"
#include "command/series_design.h"
#include "design/resistor_tables.h"
#include "platform/files/host_file_system.h"
#include "support/design_in_process.h"
#include "support/text_lines.h"

namespace tolvanek {
namespace {

using testing::CommandRun;
using testing::runCommand;

// A stock file in `folder`, its path as the command is given it.
std::string stockFile(const testing::ScratchFolder& folder, const std::string& name,
                      const std::string& text) {
  const std::filesystem::path path = folder.path() / name;
  std::ofstream(path) << text;
  return path.string();
}

TEST(PartSets, SeriesAndFilesKeepTheValuesWithinTheirBoundsBothEndsIncluded) {
  const testing::ScratchFolder scratch("sets");
  const std::string file =
      stockFile(scratch, "r.txt", "99.99\n100\n4k7\n1M\n1.0001M\n# and a 2M2\n");
  const struct {
    PartSetArguments arguments;
    bool capacitors;
    std::vector<double> values;  // all of them, or the first and the last
  } cases[] = {
      {{.resistors = file}, false, {100, 4700, 1e6}},
      {{.resistors = file, .minOhms = "4k7", .maxOhms = "4k7"}, false, {4700}},
      {{.resistors = "E12", .minOhms = "1k", .maxOhms = "10k"}, false, {1000, 10000}},
      {{.resistors = "e192", .minOhms = "0.1", .maxOhms = "1G"}, false, {0.1, 1e9}},
      {{.capacitors = "E6", .capRange = "1n..10n"},
       true,
       {1e-9, 1.5e-9, 2.2e-9, 3.3e-9, 4.7e-9, 6.8e-9, 10e-9}},
      {{.capacitors = "E3", .capRange = "1.1p..2.2p"}, true, {2.2e-12}},
      {{.capacitors = "E24"}, true, {100e-12, 10e-6}},
  };
  for (const auto& c : cases) {
    const PartSets sets = partSetsOf(c.arguments, "");
    const std::vector<double>& values =
        c.capacitors ? sets.capacitors.values : sets.resistors.values;
    if (c.values.size() == 2 && values.size() > 2) {
      EXPECT_EQ(values.front(), c.values.front()) << c.arguments.resistors;
      EXPECT_EQ(values.back(), c.values.back()) << c.arguments.resistors;
    } else {
      EXPECT_EQ(values, c.values) << c.arguments.resistors << c.arguments.capacitors;
    }
  }
}

TEST(PartSets, TheSearchTakesTheLadderAndTheTableWithinTheirBounds) {
  HostFileSystem files;
  DesignRequest request;
  request.tolerance = 5;
  Analysis analysis;
  // The ladder's capacitors within 100p..10u, as the values they stand for.
  SearchValues values = searchValuesOf(request, analysis, files, TOLVANEK_BUILD_DRIVE_C);
  EXPECT_EQ(values.capacitors, (std::vector<double>{1e-10, 1e-9, 1e-7, 1e-6}));
  analysis.sets.capacitors.low = 1e-12;
  EXPECT_EQ(searchValuesOf(request, analysis, files, TOLVANEK_BUILD_DRIVE_C).capacitors.front(),
            5e-12);
  // The table within the window, 100 ohms to 1 megohm.
  const ResistorTable table = ResistorTable::fivePercent;
  StandardValues standard(files, hostPathOf(TOLVANEK_BUILD_DRIVE_C, dosPathOf(table)), table);
  std::vector<double> windowed;
  for (const double v : standard.upTo(HUGE_VAL)) {
    if (v >= 100 && v <= 1e6) windowed.push_back(v);
  }
  EXPECT_EQ(values.resistors, windowed);
  // A set's own values.
  analysis.sets = partSetsOf({.capacitors = "E12", .resistors = "E24"}, "");
  values = searchValuesOf(request, analysis, files, TOLVANEK_BUILD_DRIVE_C);
  EXPECT_EQ(values.capacitors, analysis.sets.capacitors.values);
  EXPECT_EQ(values.resistors, analysis.sets.resistors.values);
}

TEST(PartSets, NearestOnALogScaleTakesTheSmallerOfTwoAsNear) {
  const std::vector<double> values = {1, 4, 10};
  const struct {
    long double ideal;
    double nearest;
  } cases[] = {{0.5L, 1}, {1, 1}, {2, 1}, {2.01L, 4}, {6.3L, 4}, {6.4L, 10}, {100, 10}};
  for (const auto& c : cases) EXPECT_EQ(nearestOnLogScale(values, c.ideal), c.nearest) << c.ideal;
}

// The capacitors put each resistor nearest the window's middle; the notch's exact resistors null
// the twin T at the request whatever C3 the set offers beside 2 C, as its own network finds.
TEST(PartSetDesign, ExactResistorsPutTheNetworksFiguresOnTheRequest) {
  const struct {
    FilterKind kind;
    float cutoff, lower, upper;
    const char* capacitors;
    double c1, c2, c3;
  } cases[] = {
      {FilterKind::lowPass, 1000, 0, 0, "E12", 15e-9, 0, 0},
      {FilterKind::highPass, 1000, 0, 0, "E6", 15e-9, 0, 0},
      {FilterKind::bandPass, 0, 50, 5000, "E12", 10e-9, 100e-9, 0},
      {FilterKind::notch, 50, 0, 0, "E12", 330e-9, 330e-9, 680e-9},
      {FilterKind::notch, 60, 0, 0, "E3", 220e-9, 220e-9, 470e-9},
      {FilterKind::notch, 1234, 0, 0, "E24", 13e-9, 13e-9, 27e-9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capacitors + std::string(" ") + std::string(nameOf(c.kind)));
    DesignState state;
    state.cutoff = c.cutoff, state.lowerCutoff = c.lower, state.upperCutoff = c.upper;
    const DesignParts parts =
        capacitorsFromSet(c.kind, state, partSetsOf({.capacitors = c.capacitors}, ""));
    EXPECT_EQ(parts.c1, c.c1);
    EXPECT_EQ(parts.c2, c.c2);
    EXPECT_EQ(parts.c3, c.c3);
    const Network& network = networkOf(c.kind);
    std::vector<long double> figures(network.figures.size());
    network.figuresOf(parts, figures);
    for (std::size_t i = 0; i < figures.size(); ++i) {
      const double figure = static_cast<double>(figures[i]);
      const FigureInfo& info = network.figures[i];
      if (c.kind == FilterKind::bandPass) {
        // Each section's own cutoff; the loaded edges are what --compensate corrects.
        if (info.key == "unloaded_lower_hz") {
          EXPECT_NEAR(figure, c.lower, 1e-9 * c.lower);
        }
        if (info.key == "unloaded_upper_hz") {
          EXPECT_NEAR(figure, c.upper, 1e-9 * c.upper);
        }
      } else if (info.key == "cutoff_hz" || info.key == "notch_hz") {
        EXPECT_NEAR(figure, c.cutoff, 1e-7 * c.cutoff) << info.key;
      } else if (info.key == "depth_db") {
        EXPECT_LT(figure, -120) << info.key;
      }
    }
  }
}

struct BadSets {
  std::string arguments;
  int status;
  std::string message;     // the one line on standard error, or a part of it
  std::string input = {};  // standard input, a batch's lines for --batch -
};

TEST(PartSets, EachBadSetGivesOneLineAndItsStatus) {
  const testing::ScratchFolder scratch("sets");
  const std::string bad = stockFile(scratch, "bad.txt", "10n\n# ok so far\n4n7 4n7\n");
  const std::string far = stockFile(scratch, "far.txt", "100\n200\n");
  const BadSets cases[] = {
      {"lowpass 1k --series E24 --resistors E96", 2,
       "tolvanek: design: --series \"E24\" and --resistors \"E96\" name different resistors: "
       "give one of them"},
      {"lowpass 1k --series E6", 2,
       "tolvanek: design: unknown series \"E6\": choose E12, E24, E48, E96 or E192"},
      {"lowpass 1k --resistors E6", 2,
       "tolvanek: design: unknown resistor series \"E6\": choose table, E12, E24, E48, E96 or "
       "E192, or name a stock file (./E6 for a file of that name)"},
      {"lowpass 1k --capacitors E96", 2,
       "tolvanek: design: unknown capacitor series \"E96\": choose ladder, E3, E6, E12 or E24"},
      {"lowpass 1k --cap-range 1n", 2,
       "tolvanek: design: --cap-range \"1n\" is not a range of capacitances: write it as "
       "MIN..MAX, for example 100p..10u or 1nF..2.2uF"},
      {"lowpass 1k --cap-range 0..1u", 2, "--cap-range \"0..1u\" is not a range"},
      {"lowpass 1k --cap-range 1u..1x", 2, "--cap-range \"1u..1x\" is not a range"},
      {"lowpass 1k --cap-range 10u..100p", 2,
       "tolvanek: design: --cap-range \"10u..100p\": its smallest capacitance, 10 µF, is above "
       "its largest, 100 pF"},
      {"lowpass 1k --min-ohms 0", 2,
       "tolvanek: design: --min-ohms \"0\" is not a resistance above 0: write it as 100, 4k7, "
       "1M or 2.2 kOhm"},
      {"lowpass 1k --max-ohms 1F", 2, "--max-ohms \"1F\" is not a resistance above 0"},
      {"lowpass 1k --min-ohms 10k --max-ohms 1k", 2,
       "tolvanek: design: --min-ohms 10 kΩ is above --max-ohms 1 kΩ"},
      {"lowpass 1k --resistors E12 --min-ohms 1.3k --max-ohms 1.4k", 2,
       "tolvanek: design: no resistor of E12 lies within 1.3 kΩ to 1.4 kΩ (--min-ohms, "
       "--max-ohms)"},
      {"lowpass 1k --capacitors " + far, 2,
       "tolvanek: design: no capacitor of the stock file " + far +
           " lies within 100 pF to 10 µF (--cap-range)"},
      {"lowpass 1k --capacitors " + bad, 2,
       "tolvanek: design: stock file \"" + bad + "\", line 3: \"4n7 4n7\" is not a capacitance"},
      {"lowpass 1k --resistors " + scratch.path().string() + "/none.txt", 2,
       "tolvanek: design: cannot read the stock file \"" + scratch.path().string() +
           "/none.txt\": No such file or directory"},
      {"--batch - --capacitors E7", 2, "tolvanek: design: unknown capacitor series \"E7\""},
      // A batch reads its stock files before its first line, and writes no row when it cannot.
      {"--batch - --capacitors " + bad, 2,
       "tolvanek: design: stock file \"" + bad + "\", line 3: \"4n7 4n7\" is not a capacitance",
       "lowpass,1k,,5\n"},
      {"--batch - --format json --resistors " + scratch.path().string() + "/none.txt", 2,
       "tolvanek: design: cannot read the stock file \"" + scratch.path().string() +
           "/none.txt\": No such file or directory",
       "lowpass,1k,,5\n"},
      // A design the set cannot serve fails as a design does.
      {"lowpass 1k --resistors " + far, 1,
       "tolvanek: design: no value of " + far + " from 100 Ω to 1 MΩ is as large as 1.59 kΩ"},
      {"lowpass 1k --resistors E24 --min-ohms 2k", 1,
       "tolvanek: design: no value of E24 from 2 kΩ to 1 MΩ is as small as 1.59 kΩ"},
  };
  for (const BadSets& c : cases) {
    const CommandRun run = runCommand(c.arguments, c.input);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.arguments;
  }
}

// A batch's rows kept in memory; after the first design's row it removes `files`, as a change
// to them while the batch runs would.
class RowsRemovingFiles final : public RowSink {
 public:
  explicit RowsRemovingFiles(std::vector<std::string> files) : files_(std::move(files)) {}
  bool write(std::string_view row) override {
    text += row;
    if (!row.starts_with("kind,")) {
      for (const std::string& file : files_) std::filesystem::remove(file);
    }
    return true;
  }
  std::string fault() const override { return {}; }

  std::string text;

 private:
  std::vector<std::string> files_;
};

// A batch reads its stock files once, before its first line: removed after that line's row,
// they still serve every line, and each row is the one design's report from the same files.
TEST(PartSets, ABatchReadsItsStockFilesOnceBeforeItsFirstLine) {
  const testing::ScratchFolder scratch("sets");
  const std::vector<std::vector<std::string>> lines = {
      {"lowpass", "1k"}, {"highpass", "2k"}, {"bandpass", "300", "3400"}, {"notch", "60"}};
  std::string input;
  for (const auto& line : lines) {
    input += line[0] + "," + line[1] + "," + (line.size() > 2 ? line[2] : "") + ",5\n";
  }
  for (const char* format : {"csv", "json"}) {
    SCOPED_TRACE(format);
    const std::string capacitors =
        stockFile(scratch, "c.txt", "1n\n2n2\n4n7\n10n\n22n\n47n\n100n\n220n\n470n\n");
    const std::string resistors =
        stockFile(scratch, "r.txt", "# drawer 2\n1k\n2k2\n3k3\n4k7\n6k8\n10k\n15k\n22k\n47k\n");
    AnalysisArguments arguments;
    arguments.partSets = {.capacitors = capacitors, .resistors = resistors};
    const testing::DesignOutcome undisturbed = testing::runDesignInProcess(
        {.analysis = arguments, .format = format, .batch = "-", .input = input});
    ASSERT_EQ(undisturbed.status, 0) << undisturbed.err;
    if (format == std::string("json")) {
      const std::vector<std::string> rows = testing::linesOf(undisturbed.out);
      ASSERT_EQ(rows.size(), lines.size());
      AnalysisArguments basic = arguments;
      basic.figures = "basic";  // a batch's rows carry the design's own figures
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const testing::DesignOutcome single = testing::runDesignInProcess(
            {.line = lines[i], .analysis = basic, .format = "json", .tolerance = "5"});
        ASSERT_EQ(single.status, 0) << single.err;
        EXPECT_EQ(rows[i], nlohmann::ordered_json::parse(single.out).dump()) << lines[i][0];
      }
    }

    RowsRemovingFiles rows({capacitors, resistors});
    const testing::DesignOutcome disturbed = testing::runDesignInProcess(
        {.analysis = arguments, .format = format, .batch = "-", .input = input, .rows = &rows});
    EXPECT_EQ(disturbed.status, 0) << disturbed.err;
    EXPECT_FALSE(std::filesystem::exists(capacitors) || std::filesystem::exists(resistors));
    EXPECT_EQ(rows.text, undisturbed.out);
  }
}

// --series is --resistors over the whole series, 1 ohm to 10 megohm, so that its designs stay
// what they were: a 9 kHz notch's R3 of 88.4 ohms among them.
TEST(PartSets, SeriesIsTheSameAsResistorsOverTheWholeSeries) {
  for (const char* kind : {"lowpass 1k", "bandpass 50 5k --compensate", "notch 60", "notch 9k"}) {
    const CommandRun whole =
        runCommand(std::string(kind) + " --resistors E96 --min-ohms 1 --max-ohms 10M");
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(runCommand(std::string(kind) + " --series E96").out, whole.out);
    const CommandRun windowed = runCommand(std::string(kind) + " --resistors E96");
    EXPECT_EQ(runCommand(std::string(kind) + " --series e96 --resistors E96").out, windowed.out);
  }
  EXPECT_NE(runCommand("notch 9k --resistors E96").status, 0);
}

// The loading-corrected band pass needs only its corrected resistors within the window: its
// sections' own R1, 318 ohms, lies below it.
TEST(PartSets, ACompensatedBandPassSnapsOnlyItsCorrectedResistors) {
  const CommandRun run =
      runCommand("bandpass 50 5k --compensate --resistors E96 --min-ohms 330 --format json");
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json parts = nlohmann::json::parse(run.out)["parts"];
  EXPECT_EQ(parts["R1"]["ohms"], 365.0);
  EXPECT_EQ(parts["R2"]["ohms"], 2740.0);
}

// The ladder and the table named are today's design, the sets' line added.
TEST(PartSets, TheLadderAndTheTableNamedAreThePlainDesign) {
  for (const char* kind : {"lowpass 1k", "bandpass 20 20k --tolerance 5", "notch 60"}) {
    const CommandRun plain = runCommand(kind);
    const CommandRun named = runCommand(std::string(kind) +
                                        " --capacitors Ladder --resistors TABLE --cap-range "
                                        "1n..2n --min-ohms 1M --max-ohms 1M");
    ASSERT_EQ(named.status, 0) << named.err;
    const std::size_t line = named.out.find("Resistors: table C:\\TOLVANEK\\");
    ASSERT_NE(line, std::string::npos) << named.out;
    EXPECT_EQ(named.out.substr(0, line), plain.out);
    EXPECT_EQ(named.out.substr(named.out.find(';', line)), "; capacitors: ladder\n");
  }
}

// A design from stock files takes their values as written, into every format.
TEST(PartSets, ADesignFromStockFilesTakesTheirValuesAsWritten) {
  const testing::ScratchFolder scratch("sets");
  const std::string capacitors =
      stockFile(scratch, "c.txt", "# film\n4n7\n2.2uF  # big\n47n\n470p\n");
  const std::string resistors = stockFile(scratch, "r.txt", "1234.567\n3386.0001\n3.5k\n47k\n");
  const CommandRun run = runCommand("lowpass 1k --capacitors " + capacitors + " --resistors " +
                                    resistors + " --format json");
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  // 1 / (2 pi 1 kHz 47 nF) = 3386.3 ohms, the nearest of the window's middle, 10 kohm.
  EXPECT_EQ(report["parts"]["C1"]["farads"].get<double>(), 47e-9);
  EXPECT_EQ(report["parts"]["R1"]["ohms"].get<double>(), 3386.0001);
  EXPECT_EQ(report["table"], resistors);
  EXPECT_EQ(report["part_sets"]["capacitors"],
            nlohmann::json::parse(R"({"set": ")" + capacitors +
                                  R"(", "min_farads": 1e-10, "max_farads": 1e-05, "values": 4})"));
  EXPECT_EQ(report["part_sets"]["resistors"]["values"], 4);
  EXPECT_NEAR(report["achieved"]["cutoff_hz"].get<double>(),
              1 / (2 * std::numbers::pi * 3386.0001 * 47e-9), 1e-9);
  const CommandRun spice = runCommand("lowpass 1k --capacitors " + capacitors + " --resistors " +
                                      resistors + " --format spice");
  EXPECT_NE(spice.out.find("R1 in out 3386.0001\nC1 out 0 4.7e-08\n"), std::string::npos)
      << spice.out;
}

// A stock file's name need not be UTF-8: the text shows it escaped, JSON with U+FFFD.
TEST(PartSets, AStockFileNamedInAnotherCharacterSetIsReported) {
  const testing::ScratchFolder scratch("sets");
  const std::string file = stockFile(scratch, "Widerst\xe4nde.txt", "1k\n1M\n");
  const CommandRun json = runCommand("highpass 1.59 --resistors '" + file + "' --format json");
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json report = nlohmann::json::parse(json.out);
  EXPECT_EQ(report["part_sets"]["resistors"]["set"],
            scratch.path().string() + "/Widerst\uFFFDnde.txt");
  const CommandRun text = runCommand("highpass 1.59 --resistors '" + file + "'");
  EXPECT_NE(text.out.find("Resistors: " + scratch.path().string() + "/Widerst\\xe4nde.txt, "),
            std::string::npos)
      << text.out;
}

}  // namespace
}  // namespace tolvanek
