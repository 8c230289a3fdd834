// The SPICE netlist of a design.

#include <sstream>
#include <string>
#include <vector>

#include "command/number_text.h"
#include "command/report_writers.h"

namespace tolvanek {
namespace {

// -3.0103 dB: the half-power level, 10 log10(1/2).
constexpr long double kHalfPowerDb = -3.01029995663981195214L;

std::string number(long double value) {
  return shortestText(static_cast<double>(value));
}

// The netlist's components: name, two nodes, value.
struct Component {
  std::string_view name;
  std::string_view from;
  std::string_view to;
  float value;
};

float partValue(const DesignReport& report, PartName name) {
  for (const Part& part : report.parts) {
    if (part.name == name) return part.value;
  }
  return 0;
}

// A sweep of `points` per decade from `low` to `high`.
std::string decadeSweep(int points, long double low, long double high) {
  return ".ac dec " + std::to_string(points) + " " + number(low) + " " + number(high) + "\n";
}

std::string ppmLines(std::string_view name, long double reported, std::string_view when) {
  const std::string vector = std::string(name) + "_ppm";
  return "let " + vector + " = (real(frequency) / " + number(reported) + " - 1) * 1e6\n" +
         "meas ac " + vector + " find " + vector + " when " + std::string(when) + "\n";
}

}  // namespace

std::string spiceNetlist(const DesignReport& report) {
  std::ostringstream out;
  out << "* tolvanek design " << nameOf(report.request.kind) << ": " << requestedText(report)
      << ", " << report.request.tolerance << " % resistors\n"
      << "* the source drives node in with 1 V, node out is left open\n"
      << "V1 in 0 DC 0 AC 1\n";
  const auto value = [&report](PartName name) { return partValue(report, name); };
  std::vector<Component> components;
  std::string sweep;
  std::string measures;
  std::string control;
  switch (report.request.kind) {
    case FilterKind::lowPass:
    case FilterKind::highPass: {
      const bool low = report.request.kind == FilterKind::lowPass;
      components = {{"R1", low ? "in" : "out", low ? "out" : "0", value(PartName::r1)},
                    {"C1", low ? "out" : "in", low ? "0" : "out", value(PartName::c1)}};
      sweep = decadeSweep(10000, report.cutoffHz / 2, report.cutoffHz * 2);
      const std::string when = "vdb(out)=" + number(kHalfPowerDb);
      measures = ".meas ac cutoff_hz when " + when + "\n";
      control = ppmLines("cutoff_hz", report.cutoffHz, when);
      break;
    }
    case FilterKind::bandPass: {
      components = {{"R1", "in", "mid", value(PartName::r1)},
                    {"C1", "mid", "0", value(PartName::c1)},
                    {"C2", "mid", "out", value(PartName::c2)},
                    {"R2", "out", "0", value(PartName::r2)}};
      const BandPassResponse& response = report.bandPass;
      sweep = decadeSweep(10000, response.lowerHz / 2, response.upperHz * 2);
      const std::string edge = "vdb(out)=" + number(response.peakGainDb + kHalfPowerDb);
      measures = ".meas ac lower_hz when " + edge + " rise=1\n" + ".meas ac upper_hz when " + edge +
                 " fall=1\n" + ".meas ac centre_hz when vp(out)=0 fall=1\n" +
                 ".meas ac peak_gain_db max vdb(out)\n";
      control = ppmLines("lower_hz", response.lowerHz, edge + " rise=1") +
                ppmLines("upper_hz", response.upperHz, edge + " fall=1") +
                ppmLines("centre_hz", response.centreHz, "vp(out)=0 fall=1");
      break;
    }
    case FilterKind::notch: {
      components = {
          {"R1", "in", "a", value(PartName::r1)},  {"R2", "a", "out", value(PartName::r2)},
          {"C3", "a", "0", value(PartName::c3)},   {"C1", "in", "b", value(PartName::c1)},
          {"C2", "b", "out", value(PartName::c2)}, {"R3", "b", "0", value(PartName::r3)}};
      // The minimum is found among the sweep's points: a fine linear sweep close around it.
      const long double notch = report.notch.notchHz;
      sweep =
          ".ac lin 40001 " + number(notch * (1 - 2e-3L)) + " " + number(notch * (1 + 2e-3L)) + "\n";
      measures = ".meas ac depth_db min vdb(out)\n";
      // Where the slope of |H| changes sign is the minimum, between the sweep's points.
      control = "let slope = deriv(mag(v(out)))\n" + ppmLines("notch_hz", notch, "slope=0 rise=1");
      break;
    }
  }
  for (const Component& component : components) {
    out << component.name << " " << component.from << " " << component.to << " "
        << shortestText(component.value) << "\n";
  }
  out << ".save v(out)\n"
      << sweep << measures << ".control\nrun\n"
      << control << "quit\n.endc\n.end\n";
  return out.str();
}

}  // namespace tolvanek
