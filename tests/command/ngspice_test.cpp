// The design command's figures against ngspice's AC analysis of the command's own netlists: every
// frequency to 1e-6 relative, every gain and depth to 0.01 dB. The ngspice netlist's control
// block measures each frequency's distance from the reported one in parts per million; the plain
// netlist is measured on its own sweep.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "command/command_run.h"

namespace tolvanek {
namespace {

using testing::CommandRun;
using testing::runCommand;

// Each name and number of the output that `pattern` (two groups) matches.
std::map<std::string, double> namedNumbers(const std::string& output, const std::regex& pattern) {
  std::map<std::string, double> values;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    values[(*it)[1]] = std::stod((*it)[2]);
  }
  return values;
}

// "name = value" of every measurement ngspice printed (progress notes may share the line).
std::map<std::string, double> measurementsOf(const std::string& output) {
  static const std::regex measurement(R"(([a-z_]+)\s+=\s+([-+0-9.eE]+))");
  return namedNumbers(output, measurement);
}

// "depth_db = -4.665e+01 at= 5.951e+01": where a min or max measurement found its value.
std::map<std::string, double> whereMeasured(const std::string& output) {
  static const std::regex place(R"(([a-z_]+)\s+=\s+[-+0-9.eE]+\s+at=\s*([-+0-9.eE]+))");
  return namedNumbers(output, place);
}

std::string simulatedOutput(const std::string& netlist) {
  const testing::ScratchFolder scratch("ngspice");
  const testing::fs::path& folder = scratch.path();
  std::ofstream(folder / "design.cir") << netlist;
  const std::string command =
      "cd " + folder.string() + " && ngspice -b design.cir >out.txt 2>&1 </dev/null";
  const int status = std::system(command.c_str());
  const std::string output = testing::readFile(folder / "out.txt");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_EQ(output.find("rror"), std::string::npos) << output;
  return output;
}

std::map<std::string, double> simulate(const std::string& netlist) {
  return measurementsOf(simulatedOutput(netlist));
}

// The plain netlist with the .meas lines of the ngspice netlist put before its .end: the
// measures then read the plain netlist's own sweep.
std::string withMeasures(const std::string& plain, const std::string& ngspice) {
  std::string measures;
  std::istringstream lines(ngspice);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(".meas ac ")) measures += line + "\n";
  }
  const std::size_t end = plain.rfind(".end\n");
  EXPECT_NE(end, std::string::npos) << plain;
  EXPECT_EQ(end + 5, plain.size()) << plain;
  return plain.substr(0, end) + measures + ".end\n";
}

struct Figure {
  const char* key;  // in the JSON report's "achieved"
  double expected;  // the issue's figure
  double within;    // to how close the report must state it
};

struct Case {
  const char* arguments;
  std::vector<Figure> figures;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      // The six designs measured when the command was asked for, with their figures.
      {"lowpass 1178000 --tolerance 10",
       {{"cutoff_hz", 1.326e6, 5e2}, {"error_percent", 12.6, 0.05}}},
      {"lowpass 1000 --tolerance 5",
       {{"cutoff_hz", 994.72, 0.005}, {"error_percent", -0.53, 0.005}}},
      {"bandpass 50 5000 --tolerance 1",
       {{"lower_hz", 45.01, 0.005}, {"upper_hz", 5636, 0.5}, {"peak_gain_db", -0.91, 0.005}}},
      {"bandpass 20 20000 --tolerance 5",
       {{"lower_hz", 9.70, 0.005}, {"upper_hz", 38847, 0.5}, {"peak_gain_db", -6.0, 0.05}}},
      {"bandpass 1000 1001 --tolerance 10",
       {{"lower_hz", 321, 0.5}, {"upper_hz", 3504, 0.5}, {"peak_gain_db", -9.5, 0.05}}},
      {"notch 60 --tolerance 5", {{"notch_hz", 59.51, 0.005}, {"depth_db", -46.65, 0.005}}},
      // More of each kind, across the ladder and the tables.
      {"highpass 15k --tolerance 10", {}},
      {"highpass 1 --tolerance 1", {}},
      {"lowpass 112M --tolerance 5", {}},
      {"lowpass 0.5 --tolerance 10", {}},
      {"bandpass 1 100 --tolerance 5", {}},
      {"bandpass 10k 1M --tolerance 1", {}},
      {"bandpass 300 3400 --tolerance 10", {}},
      {"notch 1k --tolerance 1", {}},
      {"notch 50 --tolerance 10", {}},
      {"notch 2.2M --tolerance 5", {}},
      {"notch 1 --tolerance 1", {}},
      // Between a source and a load: the netlist carries them and measures 3.01 dB below the
      // loaded passband.
      {"lowpass 10k --source-ohms 1k --load-ohms 10k --load-farads 20p", {}},
      {"highpass 1k --source-ohms 300 --load-ohms 2k", {}},
      {"highpass 1k --load-farads 10n --tolerance 5", {}},
      {"bandpass 50 5k --source-ohms 50 --load-ohms 10k --load-farads 1n", {}},
      {"bandpass 300 3400 --load-ohms 4k7 --tolerance 10", {}},
      {"notch 60 --tolerance 5 --source-ohms 600 --load-ohms 47k", {}},
      // Built from E12 capacitors and E96 resistors, whose values a single does not hold.
      {"lowpass 10k --capacitors E12 --resistors E96", {}},
      {"highpass 300 --capacitors E12 --resistors E96 --tolerance 5", {}},
      {"bandpass 50 5k --capacitors E12 --resistors E96", {}},
      {"bandpass 20 20k --capacitors E12 --resistors E96 --compensate", {}},
      {"notch 50 --capacitors E12 --resistors E96", {}},
      {"notch 60 --capacitors E12 --resistors E96 --source-ohms 600 --load-ohms 47k", {}},
      {"lowpass 10k --capacitors E12 --resistors E96 --source-ohms 1k --load-ohms 10k "
       "--load-farads 20p",
       {}},
  };
  return table;
}

// The reported frequencies and the name of ngspice's measurement of each.
const char* const kFrequencies[] = {"cutoff_hz", "lower_hz", "upper_hz", "centre_hz", "notch_hz"};

TEST(NgspiceAgreement, EveryFigureAgreesWithTheAcAnalysis) {
  for (const Case& design : cases()) {
    const CommandRun json = runCommand(std::string(design.arguments) + " --format json");
    ASSERT_EQ(json.status, 0) << design.arguments << ": " << json.err;
    const nlohmann::json achieved = nlohmann::json::parse(json.out)["achieved"];
    const CommandRun netlist = runCommand(std::string(design.arguments) + " --format ngspice");
    ASSERT_EQ(netlist.status, 0) << design.arguments << ": " << netlist.err;
    const std::map<std::string, double> measured = simulate(netlist.out);

    int compared = 0;
    for (const char* key : kFrequencies) {
      if (!achieved.contains(key)) continue;
      const std::string ppm = std::string(key) + "_ppm";
      ASSERT_TRUE(measured.contains(ppm)) << design.arguments << ": no " << ppm;
      EXPECT_LT(std::fabs(measured.at(ppm)), 1.0) << design.arguments << ": " << key;
      // The plain measurement too, to the six digits ngspice prints of it.
      if (measured.contains(key)) {
        EXPECT_NEAR(measured.at(key), achieved[key].get<double>(),
                    1e-5 * achieved[key].get<double>())
            << design.arguments << ": " << key;
      }
      ++compared;
    }
    if (achieved.contains("peak_gain_db")) {
      EXPECT_NEAR(measured.at("peak_gain_db"), achieved["peak_gain_db"].get<double>(), 0.01)
          << design.arguments;
      ++compared;
    }
    if (achieved.contains("depth_db")) {
      EXPECT_NEAR(measured.at("depth_db"), achieved["depth_db"].get<double>(), 0.01)
          << design.arguments;
      ++compared;
    }
    EXPECT_GT(compared, 0) << design.arguments;
    for (const Figure& figure : design.figures) {
      EXPECT_NEAR(achieved[figure.key].get<double>(), figure.expected, figure.within)
          << design.arguments << ": " << figure.key;
    }
  }
}

// The netlist for any SPICE: no control block, its own sweep by decades, and the same figures as
// the report on that sweep: each frequency to the six digits ngspice prints of it, a notch within
// a step of the sweep (a sampled minimum), every gain to 0.01 dB.
TEST(NgspiceAgreement, ThePlainNetlistGivesTheReportsFiguresOnItsOwnSweep) {
  // One step of 1000 points a decade.
  const double step = std::pow(10.0, 1.0 / 1000) - 1;
  for (const Case& design : cases()) {
    const CommandRun json = runCommand(std::string(design.arguments) + " --format json");
    ASSERT_EQ(json.status, 0) << design.arguments << ": " << json.err;
    const nlohmann::json achieved = nlohmann::json::parse(json.out)["achieved"];
    const CommandRun plain = runCommand(std::string(design.arguments) + " --format spice");
    ASSERT_EQ(plain.status, 0) << design.arguments << ": " << plain.err;
    for (const char* ngspiceOnly : {".control", ".endc", ".meas", ".save"})
      EXPECT_EQ(plain.out.find(ngspiceOnly), std::string::npos) << plain.out;
    // As it stands it runs and prints its whole sweep.
    const std::string table = simulatedOutput(plain.out);
    static const std::regex sweep(R"(\.ac dec (\d+) (\S+) (\S+)\n)");
    std::smatch words;
    ASSERT_TRUE(std::regex_search(plain.out, words, sweep)) << plain.out;
    const long points =
        std::lround(std::stod(words[1]) * std::log10(std::stod(words[3]) / std::stod(words[2]))) +
        1;
    EXPECT_NE(table.find("No. of Data Rows : " + std::to_string(points)), std::string::npos)
        << design.arguments << ": " << table.substr(0, 2000);
    const CommandRun ngspice = runCommand(std::string(design.arguments) + " --format ngspice");
    ASSERT_EQ(ngspice.status, 0) << design.arguments << ": " << ngspice.err;
    const std::string output = simulatedOutput(withMeasures(plain.out, ngspice.out));
    const std::map<std::string, double> measured = measurementsOf(output);

    int compared = 0;
    for (const char* key : kFrequencies) {
      if (!achieved.contains(key) || !measured.contains(key)) continue;
      const double reported = achieved[key].get<double>();
      EXPECT_NEAR(measured.at(key) / reported, 1, 1e-5) << design.arguments << ": " << key;
      ++compared;
    }
    if (achieved.contains("peak_gain_db")) {
      EXPECT_NEAR(measured.at("peak_gain_db"), achieved["peak_gain_db"].get<double>(), 0.01)
          << design.arguments;
      ++compared;
    }
    if (achieved.contains("notch_hz")) {
      const double notch = achieved["notch_hz"].get<double>();
      const std::map<std::string, double> places = whereMeasured(output);
      ASSERT_TRUE(places.contains("depth_db")) << output;
      EXPECT_NEAR(places.at("depth_db") / notch, 1, step) << design.arguments;
      ++compared;
    }
    EXPECT_GT(compared, 0) << design.arguments;
  }
}

}  // namespace
}  // namespace tolvanek
