// The further figures of the design command against ngspice, on a netlist of the reported parts,
// source and load written here: the gain and phase at each --at frequency and at each edge as
// one complex number to 1e-6 relative (single-point AC analyses), the notch's edges where
// ngspice's gain crosses 3.01 dB below its DC gain (and so its bandwidth and Q) to 1e-6, and the
// rise or fall time against a transient analysis of a step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "command/command_run.h"

namespace tolvanek {
namespace {

using testing::CommandRun;
using testing::runCommand;

// The reported parts, source and load as a netlist: the source's 1 V at node src behind the
// source resistance, or at in without one; the output at node out.
std::string circuitOf(const nlohmann::json& report, const std::string& source) {
  std::ostringstream out;
  out.precision(17);
  const nlohmann::json& parts = report["parts"];
  const auto value = [&](const char* part) {
    const nlohmann::json& p = parts[part];
    return p.contains("ohms") ? p["ohms"].get<double>() : p["farads"].get<double>();
  };
  double sourceOhms = 0;
  if (report.contains("circuit")) {
    const nlohmann::json& c = report["circuit"];
    sourceOhms = c["source_ohms"].get<double>();
    if (!c["load_ohms"].is_null()) out << "RL out 0 " << c["load_ohms"].get<double>() << "\n";
    if (c["load_farads"].get<double>() > 0) out << "CL out 0 " << c["load_farads"] << "\n";
  }
  if (sourceOhms > 0) {
    out << "V1 src 0 " << source << "\nRS src in " << sourceOhms << "\n";
  } else {
    out << "V1 in 0 " << source << "\n";
  }
  const std::string kind = report["kind"];
  if (kind == "lowpass") {
    out << "R1 in out " << value("R1") << "\nC1 out 0 " << value("C1") << "\n";
  } else if (kind == "highpass") {
    out << "C1 in out " << value("C1") << "\nR1 out 0 " << value("R1") << "\n";
  } else if (kind == "bandpass") {
    out << "R1 in a " << value("R1") << "\nC1 a 0 " << value("C1") << "\nC2 a out " << value("C2")
        << "\nR2 out 0 " << value("R2") << "\n";
  } else {
    out << "R1 in a " << value("R1") << "\nR2 a out " << value("R2") << "\nC3 a 0 " << value("C3")
        << "\nC1 in b " << value("C1") << "\nC2 b out " << value("C2") << "\nR3 b 0 " << value("R3")
        << "\n";
  }
  return out.str();
}

// Runs ngspice on `circuit` with the control lines `analyses`, each of which writes its data
// with `wrdata NAME v(out)`; returns each file's rows of numbers.
std::vector<std::vector<std::vector<double>>> simulate(const std::string& circuit,
                                                       const std::vector<std::string>& analyses) {
  const testing::ScratchFolder scratch("ngspice-figures");
  const testing::fs::path& folder = scratch.path();
  std::ofstream netlist(folder / "design.cir");
  netlist.precision(17);
  netlist << "design\n" << circuit << ".control\nset numdgt=15\n";
  for (std::size_t i = 0; i < analyses.size(); ++i) {
    netlist << analyses[i] << "\nwrdata " << (folder / ("d" + std::to_string(i))).string()
            << " v(out)\n";
  }
  netlist << ".endc\n.end\n";
  netlist.close();
  const std::string command =
      "cd " + folder.string() + " && ngspice -b design.cir >log.txt 2>&1 </dev/null";
  EXPECT_NE(std::system(command.c_str()), -1);
  std::vector<std::vector<std::vector<double>>> data;
  for (std::size_t i = 0; i < analyses.size(); ++i) {
    std::ifstream in(folder / ("d" + std::to_string(i)));
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      std::vector<double> row;
      for (double x; fields >> x;) row.push_back(x);
      if (!row.empty()) rows.push_back(row);
    }
    EXPECT_FALSE(rows.empty()) << analyses[i] << "\n" << testing::readFile(folder / "log.txt");
    data.push_back(rows);
  }
  return data;
}

std::string hertzText(double hertz) {
  std::ostringstream text;
  text.precision(17);
  text << hertz;
  return text.str();
}

// One AC point: "ac lin 1 f f", its row f re im.
std::string acAt(double hertz) {
  return "ac lin 1 " + hertzText(hertz) + " " + hertzText(hertz);
}

std::complex<double> gainOf(const std::vector<std::vector<double>>& rows) {
  return {rows.at(0).at(1), rows.at(0).at(2)};
}

std::complex<double> gainFrom(double gainDb, double phaseDeg) {
  return std::polar(std::pow(10.0, gainDb / 20), phaseDeg * M_PI / 180);
}

// Where |v(out)|^2 crosses `level` on a sweep, between the two points around it.
double crossing(const std::vector<std::vector<double>>& rows, double level) {
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const auto above = [&](std::size_t k) {
      return rows[k][1] * rows[k][1] + rows[k][2] * rows[k][2] - level;
    };
    const double a = above(i - 1), b = above(i);
    if ((a <= 0) != (b <= 0)) return rows[i - 1][0] + (rows[i][0] - rows[i - 1][0]) * a / (a - b);
  }
  ADD_FAILURE() << "the level lies outside the sweep";
  return std::nan("");
}

// 41 points within 2e-5 relative of `hertz`.
std::string sweepAround(double hertz) {
  return "ac lin 41 " + hertzText(hertz * (1 - 2e-5)) + " " + hertzText(hertz * (1 + 2e-5));
}

const char* const kCases[] = {
    "lowpass 10k --source-ohms 1k --load-ohms 10k --load-farads 20p --at 1k 10k 100k",
    "lowpass 1k --tolerance 5 --figures all --at 500",
    "highpass 1k --source-ohms 300 --load-ohms 2k --at 100,1k",
    // A load capacitance behind a source makes the high pass second order: no jump at the step.
    "highpass 1k --source-ohms 50 --load-farads 10n --figures all",
    "bandpass 50 5k --source-ohms 50 --load-ohms 10k --load-farads 1n --at 50 500 5k",
    "bandpass 300 3400 --figures all --tolerance 10",
    "notch 50 --figures all --at 50 60",
    "notch 60 --tolerance 5 --source-ohms 600 --load-ohms 47k --at 50 60",
    "notch 1k --tolerance 10 --source-ohms 100 --load-farads 1n --at 1k",
};

TEST(NgspiceFigures, GainsPhasesAndTheNotchsBandAgreeWithTheAcAnalysis) {
  for (const char* arguments : kCases) {
    SCOPED_TRACE(arguments);
    const CommandRun run = runCommand(std::string(arguments) + " --format json");
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    const nlohmann::json& achieved = report["achieved"];
    const std::string kind = report["kind"];
    // The frequencies whose complex gain is compared, and the reported gain and phase there.
    std::vector<double> hertz;
    std::vector<std::complex<double>> reported;
    for (const nlohmann::json& at : report.value("at", nlohmann::json::array())) {
      hertz.push_back(at["hz"]);
      reported.push_back(gainFrom(at["gain_db"], at["phase_deg"]));
    }
    // Each phase at the frequency it is given at, with the gain the report finds there: 3.01 dB
    // below the passband.
    const double passbandDb =
        achieved.contains("peak_gain_db")       ? achieved["peak_gain_db"].get<double>()
        : achieved.contains("passband_gain_db") ? achieved["passband_gain_db"].get<double>()
                                                : 0.0;
    const std::pair<const char*, const char*> phases[] = {
        {"cutoff_phase_deg", "cutoff_hz"},
        {"lower_phase_deg", kind == "notch" ? "lower_edge_hz" : "lower_hz"},
        {"upper_phase_deg", kind == "notch" ? "upper_edge_hz" : "upper_hz"}};
    for (const auto& [phase, at] : phases) {
      if (!achieved.contains(phase) || achieved[phase].is_null()) continue;
      hertz.push_back(achieved[at]);
      reported.push_back(gainFrom(passbandDb + 10 * std::log10(0.5), achieved[phase]));
    }
    ASSERT_FALSE(hertz.empty());
    std::vector<std::string> analyses;
    for (const double f : hertz) analyses.push_back(acAt(f));
    const bool band = kind == "notch" && !achieved["upper_edge_hz"].is_null();
    if (band) {
      analyses.push_back(acAt(achieved["notch_hz"].get<double>() * 1e-7));
      analyses.push_back(sweepAround(achieved["lower_edge_hz"]));
      analyses.push_back(sweepAround(achieved["upper_edge_hz"]));
    }
    const auto data = simulate(circuitOf(report, "DC 0 AC 1"), analyses);
    for (std::size_t i = 0; i < hertz.size(); ++i) {
      const std::complex<double> measured = gainOf(data[i]);
      EXPECT_LT(std::abs(reported[i] - measured), 1e-6 * std::abs(measured)) << hertz[i] << " Hz";
    }
    if (band) {
      const double dc = std::norm(gainOf(data[hertz.size()]));
      const double lower = crossing(data[hertz.size() + 1], dc / 2);
      const double upper = crossing(data[hertz.size() + 2], dc / 2);
      EXPECT_NEAR(achieved["bandwidth_hz"].get<double>() / (upper - lower), 1, 1e-6);
      EXPECT_NEAR(
          achieved["q"].get<double>() * (upper - lower) / achieved["notch_hz"].get<double>(), 1,
          1e-6);
    }
  }
}

// The low pass's 10-90 % rise and the high pass's 90-10 % fall on ngspice's transient of a step
// with a rise a millionth of the time constant, taken on steps of a ten-thousandth of it. The
// trapezoidal rule's error of (h / tau)^2 and the linear interpolation between the points leave
// ngspice's times some 3e-8 from the exact ones; 1e-6 is what the test asks (the AC figures'
// 1e-6, well above what a transient of this step size can miss by).
TEST(NgspiceFigures, RiseAndFallTimesAgreeWithTheTransient) {
  const char* const cases[] = {
      "lowpass 1k --figures all",
      "lowpass 10k --source-ohms 1k --load-ohms 10k --load-farads 20p",
      "highpass 15k --tolerance 10 --figures all",
      "highpass 1k --source-ohms 300 --load-ohms 2k",
      "highpass 1k --source-ohms 50 --load-farads 10n",
  };
  for (const char* arguments : cases) {
    SCOPED_TRACE(arguments);
    const CommandRun run = runCommand(std::string(arguments) + " --format json");
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    const double seconds = report["achieved"]["rise_time_s"];
    const double tau = 1 / (2 * M_PI * report["achieved"]["cutoff_hz"].get<double>());
    const double rise = tau * 1e-6;
    const std::string source = "PULSE(0 1 0 " + hertzText(rise) + " " + hertzText(rise) + " 1 2)";
    const std::string tran =
        "tran " + hertzText(tau * 1e-4) + " " + hertzText(tau * 20) + " 0 " + hertzText(tau * 1e-4);
    const auto data = simulate(
        ".options reltol=1e-9 abstol=1e-15 vntol=1e-12\n" + circuitOf(report, source), {tran});
    const std::vector<std::vector<double>>& rows = data.at(0);
    // The first time at or after `from` where v(out) passes `level`, rising or falling.
    const auto when = [&](double level, bool rising, std::size_t from) {
      for (std::size_t i = std::max<std::size_t>(from, 1); i < rows.size(); ++i) {
        const double a = rows[i - 1][1] - level, b = rows[i][1] - level;
        if (rising ? (a < 0 && b >= 0) : (a > 0 && b <= 0)) {
          return rows[i - 1][0] + (rows[i][0] - rows[i - 1][0]) * a / (a - b);
        }
      }
      ADD_FAILURE() << "v(out) never passes " << level;
      return std::nan("");
    };
    double measured = 0;
    if (report["kind"] == "lowpass") {
      const double final = rows.back()[1];
      measured = when(0.9 * final, true, 0) - when(0.1 * final, true, 0);
    } else {
      const auto peak = std::max_element(rows.begin(), rows.end(),
                                         [](const auto& a, const auto& b) { return a[1] < b[1]; });
      const auto from = static_cast<std::size_t>(peak - rows.begin());
      measured = when(0.1 * (*peak)[1], false, from) - when(0.9 * (*peak)[1], false, from);
    }
    EXPECT_NEAR(seconds / measured, 1, 1e-6) << seconds << " s, ngspice " << measured << " s";
  }
}

}  // namespace
}  // namespace tolvanek
