// The design command as a script calls it: its formats, its batch, and one clear line with the
// right exit status for everything it cannot take.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "command/command_run.h"
#include "support/text_lines.h"

namespace tolvanek {
namespace {

using testing::csvFields;

using testing::CommandRun;
using testing::runCommand;

// Counts newline characters, not pieces of text: "a\n" gives 1, and a last line left without its
// newline adds nothing. An empty stream gives 0, so a count of 1 also proves that something was
// written.
int lineCount(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// One refused call. The rows mix complete messages with fragments, because the message is searched
// for inside standard error rather than compared with it.
struct BadInput {
  // Written with shell quoting, so '' passes an empty argument and '10 %' stays one argument.
  const char* arguments;
  std::string input;  // standard input
  // In this table 2 goes with a command line, batch header or batch file that cannot be taken, and
  // 1 with values that were read but give no design. So "lowpass 4k7x" ends with 2, while "lowpass
  // 0" ends with 1.
  int status;
  const char* message;  // the one line on standard error
};

// A new row needs the status, the wording and the standard input that the command would read.
// Inputs are given just to the header cases, since the other batch rows are refused for their
// options or their file.
TEST(DesignCommand, EachBadInputGivesOneLineAndItsStatus) {
  const BadInput cases[] = {
      {"lowpass 4k7x", "", 2,
       "tolvanek: design: \"4k7x\" is not a frequency: write it as 1000, 1e3, 1k, 4k7, 2.2M, "
       "1meg, 15kHz or 60Hz"},
      {"lowpass 1e3k", "", 2, "\"1e3k\" is not a frequency"},
      {"lowpass ''", "", 2, "\"\" is not a frequency"},
      {"allpass 1k", "", 2,
       "tolvanek: design: unknown kind \"allpass\": choose lowpass, highpass, bandpass or notch "
       "(any case, low-pass too)"},
      {"Low-Pass 1k 2k", "", 2, "tolvanek: design: lowpass takes one frequency, not 2"},
      // A unit typed as a word of its own.
      {"lowpass 1 kHz", "", 2,
       "tolvanek: design: \"kHz\" after \"1\" is a unit: write 1kHz, or quote \"1 kHz\" as one "
       "argument"},
      {"bandpass 50 5 kHz", "", 2, "\"kHz\" after \"5\" is a unit: write 5kHz, or quote"},
      {"bandpass 50 Hz", "", 2, "\"Hz\" after \"50\" is a unit: write 50Hz,"},
      {"notch 1k Hz", "", 2, "\"Hz\" after \"1k\" is a unit: write 1kHz,"},
      {"bandpass 50 x", "", 2, "\"x\" is not a frequency"},
      {"lowpass", "", 2, "tolvanek: design: lowpass takes one frequency, not 0"},
      {"notch 1k 2k", "", 2, "tolvanek: design: notch takes one frequency, not 2"},
      {"bandpass 50", "", 2,
       "tolvanek: design: bandpass takes two frequencies, lower then upper, not 1"},
      {"bandpass 50 60 70", "", 2, "bandpass takes two frequencies, lower then upper, not 3"},
      {"", "", 2,
       "tolvanek: design: give a KIND and its frequencies, or --batch FILE (see --help)"},
      {"lowpass 1k --tolerance 2", "", 2,
       "tolvanek: design: tolerance \"2\" is not 1, 5 or 10 (percent)"},
      {"lowpass 1k --tolerance 2%", "", 2, "tolerance \"2%\" is not 1, 5 or 10"},
      {"lowpass 1k --tolerance five", "", 2, "tolerance \"five\" is not 1, 5 or 10"},
      // The circuit's values, and a circuit that leaves no loading-corrected band pass.
      {"lowpass 1k --source-ohms x", "", 2, "--source-ohms \"x\" is not a resistance of 0 or more"},
      {"lowpass 1k --source-ohms -5", "", 2, "--source-ohms \"-5\" is not a resistance"},
      {"lowpass 1k --load-ohms 0", "", 2, "--load-ohms \"0\" is not a resistance above 0"},
      {"lowpass 1k --load-ohms 1e999", "", 2, "--load-ohms \"1e999\" is not a resistance"},
      {"lowpass 1k --load-farads 20pH", "", 2, "--load-farads \"20pH\" is not a capacitance"},
      {"lowpass 1k --load-farads 10Hz", "", 2, "is not a capacitance of 0 or more"},
      {"bandpass 50 5k --compensate --source-ohms 50k --load-ohms 100", "", 1,
       "no loading-corrected band pass from 50 Hz to 5 kHz with C1 100 nF and C2 1 \u00B5F in "
       "this circuit"},
      {"--batch - --load-ohms 10k --plot b.svg", "", 2, "--plot draws one design, not a batch"},
      {"--batch - --spread --samples x", "", 2, "--samples \"x\" is not a whole number"},
      {"--batch - --format json", "kind,frequency,upper,tolerance,load_ohms,load\n", 2,
       "line 1: the header's column 6, \"load\", is not source_ohms, load_ohms or load_farads"},
      {"--batch - --format json", "kind,frequency,upper,tolerance,load_ohms,LOAD_OHMS\n", 2,
       "line 1: the header's column 6 names load_ohms a second time"},
      {"--batch - --load-ohms 10x", "", 2, "--load-ohms \"10x\" is not"},
      // The further figures' options.
      {"notch 50 --at 50 Hz", "", 2,
       "tolvanek: design: --at \"Hz\" after \"50\" is a unit: write 50Hz"},
      {"notch 50 --at 0", "", 2,
       "tolvanek: design: --at \"0\" is not a frequency above 0: write it as 50, 1k, 4k7 or 60Hz"},
      {"notch 50 --at 50,-60", "", 2, "--at \"-60\" is not a frequency above 0"},
      {"notch 50 --at 1e999", "", 2, "--at \"1e999\" is not a frequency above 0"},
      {"notch 50 --figures most", "", 2,
       "tolvanek: design: --figures \"most\" is not basic or all"},
      {"notch 50 --figures all --format spice", "", 2,
       "--figures all writes text, json or csv, not spice"},
      {"notch 50 --at 60 --format spice", "", 2, "--at writes text, json or csv, not spice"},
      {"notch 50 --at 60 --format kicad", "", 2, "--at writes text, json or csv, not kicad"},
      {"lowpass 1k --figures all --format bom", "", 2,
       "--figures all writes text, json or csv, not bom"},
      {"--batch - --at 50", "", 2, "--at in a batch writes json, not csv"},
      {"lowpass 1k --format xml", "", 2,
       "format \"xml\" is not text, json, csv, spice, ngspice, bom or kicad"},
      {"--batch - --format spice", "", 2, "--batch writes csv or json, not \"spice\""},
      {"--batch - --format kicad", "", 2, "--batch writes csv or json, not \"kicad\""},
      {"lowpass 1k --spread --format ngspice", "", 2,
       "--spread writes text, json or csv, not ngspice"},
      {"--batch - lowpass 1k", "", 2, "--batch takes its designs from the file"},
      {"--batch - --tolerance 5", "", 2, "--batch takes each tolerance from its line"},
      {"--batch missing.csv", "", 2,
       "tolvanek: design: cannot read the batch file \"missing.csv\": No such file or directory"},
      {"--batch .", "", 2, "cannot read the batch file \".\": it is a folder"},
      // The screens' checks, in the command's own words.
      {"lowpass 0", "", 1, "tolvanek: design: 0 Hz: a cutoff frequency cannot be 0"},
      {"lowpass 1e-50", "", 1,
       "tolvanek: design: 1e-50 Hz: too small, it is stored as 0 Hz and a cutoff frequency "
       "cannot be 0"},
      {"highpass -- -1k", "", 1,
       "tolvanek: design: -1000 Hz: a cutoff frequency cannot be negative"},
      {"notch 113M", "", 1,
       "tolvanek: design: 113000000 Hz: above 112000000 Hz, the highest cutoff the design takes"},
      {"notch 112000005", "", 1,
       "tolvanek: design: 112000005 Hz (stored as 112000008 Hz): above 112000000 Hz"},
      {"lowpass 1e39", "", 1, "tolvanek: design: 1e+39 Hz: above 112000000 Hz"},
      {"bandpass 100 100.5", "", 1,
       "tolvanek: design: 100.5 Hz: the upper cutoff must be at least 1 Hz above the lower "
       "cutoff, 100 Hz"},
      {"bandpass 0 100", "", 1, "tolvanek: design: 0 Hz: a cutoff frequency cannot be 0"},
      {"bandpass 50 200M", "", 1, "200000000 Hz: above 112000000 Hz"},
      {"lowpass 0.0001 --tolerance 5", "", 1,
       "tolvanek: design: no standard resistor is large enough for this design"},
  };
  for (const BadInput& bad : cases) {
    // The checks below are EXPECTs, not ASSERTs, so one wrong message does not hide the result of
    // the rows after it.
    const CommandRun run = runCommand(bad.arguments, bad.input);
    EXPECT_EQ(run.status, bad.status) << bad.arguments;
    EXPECT_EQ(lineCount(run.err), 1) << bad.arguments << ": " << run.err;
    // The screens' own wordings stay on the screens.
    for (const char* screens :
         {"Cutoff frequency", "more then", "practical range", "Upper Cutoff"}) {
      EXPECT_EQ(run.err.find(screens), std::string::npos) << run.err;
    }
    EXPECT_NE(run.err.find(bad.message), std::string::npos) << bad.arguments << ": " << run.err;
    // rfind with position 0 can match just at the start, which makes it a prefix test. It covers
    // the rows whose message is a fragment without the prefix.
    EXPECT_EQ(run.err.rfind("tolvanek: design: ", 0), 0u) << run.err;
    // A refusal leaves standard output empty, so a script that redirects it gets no half report.
    // This holds for the refused batches too: not even the CSV header is written before the
    // options and the input's header are accepted.
    EXPECT_EQ(run.out, "") << bad.arguments;
  }
}

// What engineers type reads as they mean it, on the command line and in a batch.
TEST(DesignCommand, ReadsUnitsKindsAndTolerancesAsEngineersTypeThem) {
  const struct {
    const char* arguments;
    // The three fields after the kind are the requested cutoff, lower and upper frequency. A band
    // pass leaves the first empty ("bandpass,,50,1e+06") and the other kinds leave the last two
    // empty ("lowpass,60,,"). The 1 in rows without --tolerance is the default. Case matters for
    // the prefix m alone: 1mhz is 0.001 Hz and 1MHZ is 1e+06 Hz, while the unit itself reads in
    // any case.
    const char* csvStart;  // the row's kind, requested frequencies and tolerance
  } cases[] = {
      {"lowpass 60hz", "lowpass,60,,,1,"},
      {"LowPass 1KHZ --tolerance 5%", "lowpass,1000,,,5,"},
      {"high-pass 1khz --tolerance '10 %'", "highpass,1000,,,10,"},
      {"Band-Pass 50HZ 1meg", "bandpass,,50,1e+06,1,"},
      {"NOTCH 1mhz", "notch,0.001,,,1,"},
      {"notch 1MHZ", "notch,1e+06,,,1,"},
  };
  for (const auto& c : cases) {
    const CommandRun run = runCommand(std::string(c.arguments) + " --format csv");
    ASSERT_EQ(run.status, 0) << c.arguments << ": " << run.err;
    // The newline in front ties the match to the start of a row after the header, and the comma
    // closing csvStart keeps a tolerance of 1 from matching 10.
    EXPECT_NE(run.out.find("\n" + std::string(c.csvStart)), std::string::npos)
        << c.arguments << ": " << run.out;
  }
  // No shell splits these lines, so "10 %" needs no quotes here. The input has no header, and its
  // first line is taken as a design.
  const CommandRun batch =
      runCommand("--batch - --format json", "LowPass,1KHZ,,5%\nlow-pass,15khz,,10 %\n");
  ASSERT_EQ(batch.status, 0) << batch.err;
  std::istringstream rows(batch.out);
  std::string first;
  std::string second;
  // JSON batch output is one object per line without a header, so the first line read is already
  // the first design.
  std::getline(rows, first);
  std::getline(rows, second);
  EXPECT_EQ(nlohmann::json::parse(first)["requested"]["cutoff_hz"], 1000.0);
  EXPECT_EQ(nlohmann::json::parse(first)["tolerance_percent"], 5);
  EXPECT_EQ(nlohmann::json::parse(second)["requested"]["cutoff_hz"], 15000.0);
  EXPECT_EQ(nlohmann::json::parse(second)["tolerance_percent"], 10);
}

// The circuit options read as engineers write values (their refusals are with the other bad
// inputs) and put their circuit in every format.
TEST(DesignCommand, CircuitOptionsReadRefuseAndReport) {
  const struct {
    const char* options;
    // The complete object expected under "circuit", including the values not given: a missing
    // source reads as 0 ohms, a missing load as null for an open output, and a missing load
    // capacitance as 0. The letter may stand for the decimal point, so 4k7 is 4700 and 1n5 is
    // 1.5e-9.
    nlohmann::json circuit;
  } read[] = {
      {"--source-ohms 4k7",
       {{"source_ohms", 4700.0}, {"load_ohms", nullptr}, {"load_farads", 0.0}}},
      {"--load-ohms 1M --load-farads 20pF",
       {{"source_ohms", 0.0}, {"load_ohms", 1e6}, {"load_farads", 20e-12}}},
      {"--source-ohms '2.2 kOhm' --load-ohms 100R --load-farads 1n5",
       {{"source_ohms", 2200.0}, {"load_ohms", 100.0}, {"load_farads", 1.5e-9}}},
      {"--source-ohms 0", {{"source_ohms", 0.0}, {"load_ohms", nullptr}, {"load_farads", 0.0}}},
  };
  for (const auto& c : read) {
    const CommandRun run = runCommand(std::string("lowpass 1k --format json ") + c.options);
    ASSERT_EQ(run.status, 0) << c.options << ": " << run.err;
    const nlohmann::json json = nlohmann::json::parse(run.out);
    // Comparing the whole object also catches an added or missing key. The numbers must be equal
    // to the last bit, so 20pF has to read as the same double as 20e-12.
    EXPECT_EQ(json["circuit"], c.circuit) << c.options;
    EXPECT_TRUE(json["achieved"]["passband_gain_db"].is_number()) << c.options;
    EXPECT_TRUE(json["achieved"]["warnings"].is_array()) << c.options;
  }
  // An ideal source into an open output is the network's own design, but for what is added.
  const nlohmann::json own = nlohmann::json::parse(runCommand("notch 60 --format json").out);
  // A source of 0 ohms has the same electrical effect as no option, yet it still counts as naming
  // a circuit. That is why this report gains the circuit's keys and the plain one must not have
  // them.
  const nlohmann::json ideal =
      nlohmann::json::parse(runCommand("notch 60 --format json --source-ohms 0").out);
  // The tolerance is relative, about 6e-8 Hz at 60 Hz. It leaves room for rounding between the two
  // ways to the figure, but not for a real shift of the notch.
  EXPECT_NEAR(ideal["achieved"]["notch_hz"].get<double>(),
              own["achieved"]["notch_hz"].get<double>(),
              1e-9 * own["achieved"]["notch_hz"].get<double>());
  // With nothing lost in the source or drawn by a load, the twin T passes signals far from its
  // notch at full level, which is 0 dB.
  EXPECT_NEAR(ideal["achieved"]["passband_gain_db"].get<double>(), 0, 1e-12);
  EXPECT_EQ(ideal["achieved"]["warnings"], nlohmann::json::array());
  EXPECT_FALSE(own.contains("circuit"));
  EXPECT_FALSE(own["achieved"].contains("passband_gain_db"));

  // A heavy load and a heavy source each give their warning, in every format; the band pass
  // keeps its peak gain instead of a passband gain.
  const char* heavy = "bandpass 50 5k --source-ohms 1k --load-ohms 1k";
  // The order of the warnings is part of what is checked: index 0 must speak of the load and index
  // 1 of the source. The text and CSV checks further down rely on the same order.
  const nlohmann::json json =
      nlohmann::json::parse(runCommand(std::string(heavy) + " --format json").out);
  EXPECT_FALSE(json["achieved"].contains("passband_gain_db"));
  ASSERT_EQ(json["achieved"]["warnings"].size(), 2u) << json.dump();
  EXPECT_NE(json["achieved"]["warnings"][0].get<std::string>().find("the load, 1 k\u03A9"),
            std::string::npos);
  EXPECT_NE(json["achieved"]["warnings"][1].get<std::string>().find("the source, 1 k\u03A9"),
            std::string::npos);
  const CommandRun text = runCommand(heavy);
  // One search across the line break proves that the first warning stands directly under the
  // circuit line. The load capacitance was not given, and the line does not mention it.
  EXPECT_NE(text.out.find("\nCircuit: source 1 k\u03A9, load 1 k\u03A9\nWarning: the load"),
            std::string::npos)
      << text.out;
  const CommandRun csv = runCommand(std::string(heavy) + " --format csv");
  std::istringstream lines(csv.out);
  std::string header, row;
  std::getline(lines, header);
  std::getline(lines, row);
  const std::vector<std::string> names = csvFields(header), fields = csvFields(row);
  // Header and row are paired by position from here on, so a difference in length has to stop the
  // test before a field is looked up by its column's index.
  ASSERT_EQ(names.size(), fields.size());
  const auto field = [&](const std::string& name) {
    return fields[std::find(names.begin(), names.end(), name) - names.begin()];
  };
  EXPECT_EQ(field("source_ohms"), "1000");
  EXPECT_EQ(field("load_ohms"), "1000");
  EXPECT_EQ(field("load_farads"), "0");
  // JSON drops this key for a band pass, but a CSV keeps the column and leaves the field empty, so
  // rows of different kinds can share one header.
  EXPECT_EQ(field("passband_gain_db"), "");
  // Both warnings share one field, joined by "; ". As the load comes first, finding the separator
  // before "the source" shows that the two were joined.
  EXPECT_NE(field("warnings").find("; the source"), std::string::npos) << row;
  // Exact equality is intended: the CSV number must carry enough digits to read back as the very
  // double that JSON gives.
  EXPECT_EQ(std::stod(field("lower_hz")), json["achieved"]["lower_hz"].get<double>());
}

// The further figures come with --figures all, a circuit option or --at, and not with
// --figures basic; --at gives its list whatever --figures says, in the order typed.
TEST(DesignCommand, FurtherFiguresComeWhenAskedFor) {
  const struct {
    const char* options;
    // Whether the further figures are expected. An explicit --figures basic wins over a circuit
    // option, as the two --load-ohms rows show.
    bool further;
    // The frequencies expected in the report, in hertz. Repeated options, commas and spaces all
    // extend one list, which is not sorted: "--at 60 --at 50" stays 60, 50, and 50mHz is 0.05.
    std::vector<double> at;
  } cases[] = {
      {"", false, {}},
      {"--figures basic", false, {}},
      {"--figures all", true, {}},
      {"--load-ohms 10k", true, {}},
      {"--load-ohms 10k --figures basic", false, {}},
      {"--at 60 --at 50", true, {60, 50}},
      {"--at 1k,50mHz 2.2M --figures basic", false, {1000, 0.05, 2.2e6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    for (const char* kind : {"lowpass 1k", "notch 60"}) {
      const CommandRun run = runCommand(std::string(kind) + " --format json " + c.options);
      ASSERT_EQ(run.status, 0) << run.err;
      const nlohmann::json json = nlohmann::json::parse(run.out);
      // One figure stands for the further ones of its kind: the rise time for the low pass, the
      // bandwidth for the notch. The first letter of the kind picks the key.
      EXPECT_EQ(json["achieved"].contains(kind[0] == 'l' ? "rise_time_s" : "bandwidth_hz"),
                c.further)
          << kind;
      std::vector<double> at;
      // A report without "at" yields the empty default array, so rows that expect no list compare
      // equal without a separate case.
      for (const nlohmann::json& point : json.value("at", nlohmann::json::array())) {
        at.push_back(point["hz"]);
      }
      EXPECT_EQ(at, c.at) << kind;
    }
  }
  // Text and CSV say the same.
  const CommandRun text = runCommand("notch 50 --at 60 --figures all");
  // The 50 Hz design is a balanced twin T, whose bandwidth without a load is four times its notch
  // frequency, hence a Q of 0.25.
  EXPECT_NE(text.out.find("\n  Q                 0.25\n"), std::string::npos) << text.out;
  // With 3.16 k and 1 uF the notch lies at 50.37 Hz, so 60 Hz is x = 1.1913 times it. The gain |1
  // - x²| / |1 - x² + 4jx| is 0.4192 / 4.7836 = 0.0876, or -21.147 dB, and the phase is 84.97
  // degrees.
  EXPECT_NE(text.out.find("\nGain and phase\n  60 Hz             -21.15 dB     84.97 degrees\n"),
            std::string::npos)
      << text.out;
  const CommandRun csv = runCommand("notch 50 --at 60 --figures all --format csv");
  std::istringstream lines(csv.out);
  std::string header, row;
  std::getline(lines, header);
  std::getline(lines, row);
  const std::vector<std::string> names = csvFields(header), fields = csvFields(row);
  ASSERT_EQ(names.size(), fields.size());
  // A missing column answers "(no column)", which keeps it apart from a column that is there but
  // empty. The rise_time_s check below needs that difference: a notch has no rise time, yet the
  // column must exist.
  const auto field = [&](const std::string& name) {
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? std::string("(no column)") : fields[found - names.begin()];
  };
  EXPECT_NEAR(std::stod(field("q")), 0.25, 1e-12);
  EXPECT_EQ(field("rise_time_s"), "");
  EXPECT_EQ(field("at1_hz"), "60");
  // The text report rounds -21.147 to -21.15, while cutting the CSV's full number after six
  // characters gives -21.14. Both describe the same value.
  EXPECT_EQ(field("at1_gain_db").substr(0, 6), "-21.14");
}

// The spread and the alternatives measure the design in its circuit: their nominal is the loaded
// figure, not the network's own.
TEST(DesignCommand, SpreadAndAlternativesTakeTheCircuit) {
  // The same command is run bare and with a circuit, so the circuit is the one difference between
  // the two reports.
  const char* design = "lowpass 10k --spread --alternatives --format json";
  const nlohmann::json own = nlohmann::json::parse(runCommand(design).out);
  const CommandRun run = runCommand(std::string(design) + " --source-ohms 1k --load-ohms 10k");
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json loaded = nlohmann::json::parse(run.out);
  const double cutoff = loaded["achieved"]["cutoff_hz"].get<double>();
  // This gap gives the later checks their force. The unloaded cutoff is more than twice the loaded
  // one, so a spread or an alternative measured without the circuit would miss the tolerances
  // below by far.
  EXPECT_LT(cutoff, 0.5 * own["achieved"]["cutoff_hz"].get<double>());
  EXPECT_NEAR(loaded["spread"]["cutoff_hz"]["nominal"].get<double>(), cutoff, 1e-12 * cutoff);
  EXPECT_LT(loaded["spread"]["cutoff_hz"]["worst_lowest"].get<double>(), cutoff);
  EXPECT_GT(loaded["spread"]["cutoff_hz"]["worst_highest"].get<double>(), cutoff);
  // The median comes from sampled parts, so it lies near the nominal figure rather than on it; 1 %
  // is allowed. The nominal itself is held to 1e-12 above.
  EXPECT_NEAR(loaded["spread"]["cutoff_hz"]["p50"].get<double>(), cutoff, 0.01 * cutoff);
  const double neighbour =
      loaded["alternatives"]["R1"]["other_neighbour"]["cutoff_hz"].get<double>();
  // Moving R1 to its other neighbouring standard value shifts the cutoff slightly, hence 5 %, far
  // less than the gap to the unloaded figure.
  EXPECT_NEAR(neighbour, cutoff, 0.05 * cutoff);
}

// An argument holding a line break or an escape gives one line on standard error, with them
// shown escaped, and sends no escape to the terminal.
TEST(DesignCommand, ControlCharactersInAnArgumentAreShownEscaped) {
  // In the arguments \x1b is the real escape byte; in the expected errors \\x1b is the four
  // characters a user sees. The single quotes keep line breaks and spaces inside one argument.
  const struct {
    const char* arguments;
    int status;
    // Matched against the end of standard error, closing newline included, so nothing may follow
    // it. The --plot row gives the path and reason without the prefix, which is checked by itself.
    const char* error;
  } cases[] = {
      {"lowpass '1k\n\x1b[2J'", 2,
       "tolvanek: design: \"1k\\n\\x1b[2J\" is not a frequency: write it as 1000, 1e3, 1k, "
       "4k7, 2.2M, 1meg, 15kHz or 60Hz\n"},
      {"'low\npass' 1k", 2,
       "tolvanek: design: unknown kind \"low\\npass\": choose lowpass, highpass, bandpass or "
       "notch (any case, low-pass too)\n"},
      {"lowpass 1k --tolerance '5\r\x1b]0;x\x07'", 2,
       "tolvanek: design: tolerance \"5\\r\\x1b]0;x\\x07\" is not 1, 5 or 10 (percent)\n"},
      {"--batch 'no\nsuch\x1b.csv'", 2,
       "tolvanek: design: cannot read the batch file \"no\\nsuch\\x1b.csv\": No such file or "
       "directory\n"},
      {"notch 60 --plot '/no/such/a\nb.svg'", 1, "/no/such/a\\nb.svg: No such file or directory\n"},
      {"notch 60 --spread --cap-tolerance '\x1b'", 2,
       "tolvanek: design: --cap-tolerance \"\\x1b\" is not a percentage of at least 0 and below "
       "100\n"},
  };
  for (const auto& c : cases) {
    const CommandRun run = runCommand(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_EQ(lineCount(run.err), 1) << run.err;
    // The last character is left out because it is the newline that ends the message and would
    // count as a control character. Taking each byte as unsigned keeps UTF-8 bytes above 0x7F from
    // turning negative and passing for codes below 0x20.
    EXPECT_TRUE(std::none_of(run.err.begin(), run.err.end() - 1, [](unsigned char code) {
      return code < 0x20 || code == 0x7F;
    })) << run.err;
    EXPECT_TRUE(run.err.starts_with("tolvanek: design: ")) << run.err;
    EXPECT_TRUE(run.err.ends_with(c.error)) << c.arguments << ": " << run.err;
  }
  // The same escaping must hold for text that arrives through standard input, where the message
  // also names the line. The status is 1 here, not 2, because a design line failed and not the
  // command line.
  const CommandRun batch = runCommand("--batch - --format json", "low\x1b[2Jpass,1k,,\n");
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(batch.err,
            "tolvanek: design: line 1: unknown kind \"low\\x1b[2Jpass\": choose lowpass, highpass, "
            "bandpass or notch (any case, low-pass too)\n");
}

// The text report writes the ohm and micro signs where the locale's character set is UTF-8,
// and "Ohm" and "u" in the same columns where it is not; JSON and CSV are UTF-8 always.
TEST(DesignCommand, TextReportSignsFollowTheLocale) {
  const CommandRun utf8 = runCommand("lowpass 1mhz", "", TOLVANEK_BUILD_DRIVE_C, "C.UTF-8");
  ASSERT_EQ(utf8.status, 0) << utf8.err;
  // The cutoff follows from the parts: 1 / (2π · 1.58 MΩ · 100 µF) is 1.00731 mHz, 0.731 % above
  // the 1 mHz asked for.
  EXPECT_EQ(utf8.out,
            "Low pass, 1 mHz, 1 % resistors (C:\\TOLVANEK\\1RESARY.DAT)\n"
            "  R1  1.58 M\u03A9       panel 1.58 M\u03A9\n"
            "  C1  100 \u00B5F        panel 100 uf\n"
            "  cutoff            1.00731 mHz   +0.731 %\n");
  const CommandRun ascii = runCommand("lowpass 1mhz", "", TOLVANEK_BUILD_DRIVE_C, "C");
  ASSERT_EQ(ascii.status, 0) << ascii.err;
  // "MOhm" is two characters longer than "MΩ", so two spaces fewer follow it and "panel" stays in
  // its column. The padding has to count characters, not UTF-8 bytes. The panel's "uf" is the same
  // in both locales.
  EXPECT_EQ(ascii.out,
            "Low pass, 1 mHz, 1 % resistors (C:\\TOLVANEK\\1RESARY.DAT)\n"
            "  R1  1.58 MOhm     panel 1.58 MOhm\n"
            "  C1  100 uF        panel 100 uf\n"
            "  cutoff            1.00731 mHz   +0.731 %\n");
  // POSIX is another name for the C locale. This run takes the check to the alternatives, whose
  // lines also carry resistances: 2.7 k against the exact 2.65258 k is +1.788 %.
  const CommandRun analysed =
      runCommand("notch 60 --tolerance 5 --alternatives", "", TOLVANEK_BUILD_DRIVE_C, "POSIX");
  ASSERT_EQ(analysed.status, 0) << analysed.err;
  EXPECT_NE(analysed.out.find("  R1, R2 2.7 kOhm, exact 2.65258 kOhm (+1.788 %)\n"),
            std::string::npos)
      << analysed.out;
  for (const CommandRun& run : {ascii, analysed}) {
    EXPECT_TRUE(std::all_of(run.out.begin(), run.out.end(), [](char c) {
      // Without the cast a byte above 0x7F could be negative where char is signed, and would then
      // pass as ASCII.
      return static_cast<unsigned char>(c) < 0x80;
    })) << run.out;
  }
  const CommandRun json = runCommand("lowpass 1mhz --format json", "", TOLVANEK_BUILD_DRIVE_C, "C");
  EXPECT_EQ(nlohmann::json::parse(json.out)["parts"]["R1"]["panel"], "1.58 M\u03A9");
}

// The two faults come from one scratch folder used as drive C, and their order matters: the folder
// has to be missing for error 76 and present but empty for error 53.
TEST(DesignCommand, TableFaultsGiveTheErrorNumberAndMessage) {
  const testing::ScratchFolder scratch("faulty-drive-c");
  const testing::fs::path& driveC = scratch.path();
  // No TOLVANEK folder: path not found; an empty folder: file not found.
  CommandRun run = runCommand("lowpass 1k", "", driveC.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("tolvanek: design: error 76: Path not found (", 0), 0u) << run.err;
  testing::fs::create_directories(driveC / "TOLVANEK");
  run = runCommand("notch 1k --tolerance 10", "", driveC.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "tolvanek: design: error 53: File not found (" +
                         (driveC / "TOLVANEK" / "10RESARY.DAT").string() + ")\n");
  EXPECT_EQ(run.out, "");
}

TEST(DesignCommand, JsonHasTheDocumentedKeysWithNumbersAsNumbers) {
  const CommandRun run = runCommand("bandpass 20 20k --tolerance 5 --format json");
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json json = nlohmann::json::parse(run.out);
  EXPECT_EQ(json["kind"], "bandpass");
  EXPECT_EQ(json["requested"]["lower_hz"], 20.0);
  EXPECT_EQ(json["requested"]["upper_hz"], 20000.0);
  EXPECT_EQ(json["tolerance_percent"], 5);
  EXPECT_EQ(json["table"], "C:\\TOLVANEK\\5RESARY.DAT");
  EXPECT_EQ(json["parts"]["R1"]["ohms"], 8200.0);
  // The number and the panel text are separate values: "ohms" is the plain 8200, while "panel"
  // shows 8.200001 K. Neither can be worked out from the other by formatting.
  EXPECT_EQ(json["parts"]["R1"]["panel"], "8.200001 K\u03A9");
  EXPECT_EQ(json["parts"]["C1"]["farads"], 1e-9);
  EXPECT_EQ(json["parts"]["C1"]["panel"], "1000 pf");
  EXPECT_EQ(json["parts"].size(), 4u);
  for (const char* key : {"lower_hz", "upper_hz", "lower_error_percent", "upper_error_percent",
                          "centre_hz", "peak_gain_db", "unloaded_lower_hz", "unloaded_upper_hz"}) {
    EXPECT_TRUE(json["achieved"][key].is_number()) << key;
  }
  // The single 1e-7 is written as its shortest text, not as its binary value.
  const CommandRun notch = runCommand("notch 60 --tolerance 5 --format json");
  // The raw output is searched because parsing would lose the way the number was written.
  EXPECT_NE(notch.out.find("\"farads\": 1e-06"), std::string::npos) << notch.out;
  EXPECT_EQ(nlohmann::json::parse(notch.out)["parts"]["R2"],
            nlohmann::json::parse(notch.out)["parts"]["R1"]);
}

TEST(DesignCommand, TextAndCsvTellTheSameDesign) {
  const CommandRun text = runCommand("lowpass 1178000 --tolerance 10");
  ASSERT_EQ(text.status, 0) << text.err;
  // 12 kΩ and 10 pF give 1 / (2π · 12000 · 1e-11) = 1.32629 MHz, which is 12.59 % above the 1.178
  // MHz requested.
  EXPECT_EQ(text.out,
            "Low pass, 1.178 MHz, 10 % resistors (C:\\TOLVANEK\\10RESARY.DAT)\n"
            "  R1  12 k\u03A9         panel 12 K\u03A9\n"
            "  C1  10 pF         panel 10 pf\n"
            "  cutoff            1.32629 MHz   +12.59 %\n");
  const CommandRun csv = runCommand("lowpass 1178000 --tolerance 10 --format csv");
  ASSERT_EQ(csv.status, 0) << csv.err;
  std::istringstream lines(csv.out);
  std::string header;
  std::string row;
  std::getline(lines, header);
  std::getline(lines, row);
  EXPECT_EQ(csvFields(header).size(), csvFields(row).size());
  EXPECT_EQ(row.rfind("lowpass,1178000,,,10,C:\\TOLVANEK\\10RESARY.DAT,12000,12 K\u03A9,", 0), 0u)
      << row;
}

// The 50 Hz design at 1 % snaps to a balanced twin T (3.16 K, 3.16 K, 1.58 K, 1 uf, 1 uf,
// 2 uf): no finite depth, whatever the rounding leaves of it.
TEST(DesignCommand, BalancedNotchIsAnExactNullInEveryFormat) {
  const CommandRun text = runCommand("notch 50");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("  depth             an exact null\n"), std::string::npos) << text.out;
  const CommandRun json = runCommand("notch 50 --format json");
  // JSON has no infinity, so the missing finite depth is written as null; the CSV below leaves the
  // field empty for the same reason.
  EXPECT_TRUE(nlohmann::json::parse(json.out)["achieved"]["depth_db"].is_null()) << json.out;
  const CommandRun csv = runCommand("notch 50 --format csv");
  std::istringstream lines(csv.out);
  std::string header;
  std::string row;
  std::getline(lines, header);
  std::getline(lines, row);
  const std::vector<std::string> names = csvFields(header);
  const std::vector<std::string> fields = csvFields(row);
  ASSERT_EQ(names.size(), fields.size());
  const auto depth = std::find(names.begin(), names.end(), "depth_db") - names.begin();
  EXPECT_EQ(fields[static_cast<std::size_t>(depth)], "");
  // The counterexample: the 60 Hz design at 5 % does not balance, so the words must not appear
  // there.
  EXPECT_EQ(runCommand("notch 60 --tolerance 5").out.find("exact null"), std::string::npos);
}

TEST(DesignCommand, BatchRunsEveryLineInOrderAndReportsEachFailure) {
  const std::string batch =
      "kind,frequency,upper,tolerance\n"
      "lowpass,1k,,5\n"
      "bandpass,50,5000,1\r\n"
      "\n"
      "notch,0,,\n"
      "lowpass,1k\n"
      "highpass,15k,,10\n";
  const CommandRun run = runCommand("--batch -", batch);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "tolvanek: design: line 5: 0 Hz: a cutoff frequency cannot be 0\n"
            "tolvanek: design: line 6: 4 columns kind,frequency,upper,tolerance wanted, not 2\n");
  std::istringstream rows(run.out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(rows, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 6u) << run.out;  // the header and one row per design; no blank line
  const std::size_t columns = csvFields(lines[0]).size();
  // A failed line still fills the full width of the table, with its message in the last column, so
  // a reader can rely on the header for it too.
  for (const std::string& line : lines) EXPECT_EQ(csvFields(line).size(), columns) << line;
  EXPECT_EQ(lines[1].rfind("lowpass,1000,,,5,", 0), 0u);
  EXPECT_EQ(lines[2].rfind("bandpass,,50,5000,1,", 0), 0u);
  EXPECT_EQ(csvFields(lines[3])[0], "notch");
  EXPECT_EQ(csvFields(lines[3]).back(), "0 Hz: a cutoff frequency cannot be 0");
  EXPECT_EQ(lines[5].rfind("highpass,15000,,,10,", 0), 0u);

  const CommandRun json = runCommand("--batch - --format json", "lowpass,1k,,5\nlowpass,x,,\n");
  EXPECT_EQ(json.status, 1);
  std::istringstream jsonRows(json.out);
  std::string first;
  std::string second;
  std::getline(jsonRows, first);
  std::getline(jsonRows, second);
  EXPECT_EQ(nlohmann::json::parse(first)["parts"]["R1"]["ohms"], 1600.0);
  EXPECT_EQ(nlohmann::json::parse(second)["line"], 2);
  EXPECT_NE(
      nlohmann::json::parse(second)["error"].get<std::string>().find("\"x\" is not a frequency"),
      std::string::npos);

  // The same kind of run without a failing line ends with 0 and a silent standard error, which
  // shows that the 1 above comes from the failures.
  const CommandRun good = runCommand("--batch - --format json", "notch,60,,5\n");
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(good.err, "");
}

TEST(DesignCommand, BatchReadsAFileAndAReportThatCannotBeWrittenFails) {
  const testing::ScratchFolder scratch("batch-file");
  const testing::fs::path& folder = scratch.path();
  // The stream is a temporary, destroyed at the end of this statement. That closes the file, so
  // its contents are on disk before the command opens it.
  std::ofstream(folder / "designs.csv") << "notch,60,,5\nbandpass,50,5000,\n";
  const CommandRun run = runCommand("--batch " + (folder / "designs.csv").string());
  EXPECT_EQ(run.status, 0) << run.err;
  // The header and two designs: the CSV gets its header although the input file has none. The
  // empty tolerance on the second line reads as the default, 1.
  EXPECT_EQ(lineCount(run.out), 3) << run.out;
  EXPECT_NE(run.out.find("\nbandpass,,50,5000,1,"), std::string::npos) << run.out;

  // /dev/full opens normally but refuses each write as if the disk were full, so the failure shows
  // up while the report is written. The real program is run through the shell for the redirection.
  const int status = std::system((std::string(TOLVANEK_BINARY) + " design --drive-c " +
                                  TOLVANEK_BUILD_DRIVE_C + " lowpass 1k >/dev/full 2>/dev/null")
                                     .c_str());
  // std::system returns a wait status, not an exit code. WEXITSTATUS has a meaning just when the
  // shell ended normally, so that is checked first.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace tolvanek
