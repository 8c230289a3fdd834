// The SPICE netlist of a design.

#include <sstream>
#include <string>
#include <vector>

#include "command/number_text.h"
#include "command/report_writers.h"

namespace tolvanek {
namespace {

std::string number(long double value) {
  return shortestText(static_cast<double>(value));
}

double partValue(const DesignReport& report, PartName name) {
  for (const Part& part : report.parts) {
    if (part.name == name) return writtenNumber(part);
  }
  return 0;
}

std::string ppmLines(std::string_view name, long double reported, std::string_view when) {
  const std::string vector = std::string(name) + "_ppm";
  return "let " + vector + " = (real(frequency) / " + number(reported) + " - 1) * 1e6\n" +
         "meas ac " + vector + " find " + vector + " when " + std::string(when) + "\n";
}

// "vdb(out)=-3.0103 rise=1": where the measure's condition holds.
std::string spiceCondition(const SpiceMeasure& measure) {
  std::string when = std::string(measure.signal) + "=" + number(measure.level);
  if (!measure.crossing.empty()) when += " " + std::string(measure.crossing);
  return when;
}

}  // namespace

std::string spiceNetlist(const DesignReport& report) {
  std::ostringstream out;
  out << "* tolvanek design " << nameOf(report.request.kind) << ": " << requestedText(report)
      << ", " << report.request.tolerance << " % resistors\n";
  const Circuit& circuit = report.request.circuit;
  if (!circuit.given) {
    out << "* the source drives node in with 1 V, node out is left open\n"
        << "V1 in 0 DC 0 AC 1\n";
  } else {
    out << "* " << circuitText(circuit) << "\n";
    if (circuit.sourceOhms > 0) {
      out << "V1 src 0 DC 0 AC 1\nRS src in " << number(circuit.sourceOhms) << "\n";
    } else {
      out << "V1 in 0 DC 0 AC 1\n";
    }
    if (circuit.loadOhms) out << "RL out 0 " << number(*circuit.loadOhms) << "\n";
    if (circuit.loadFarads > 0) out << "CL out 0 " << number(circuit.loadFarads) << "\n";
  }
  const Network& network = networkOf(report.request.kind);
  for (const SpiceElement& element : network.spiceElements) {
    out << textOf(element.part) << " " << element.from << " " << element.to << " "
        << shortestText(partValue(report, element.part)) << "\n";
  }
  std::vector<long double> figures;
  for (const AchievedFigure& figure : report.achieved) figures.push_back(figure.value);
  const SpiceAnalysis analysis =
      network.spiceAnalysis(figures, report.passbandGainDb.value_or(0), circuit.given);
  const std::string sweep = ".ac " + std::string(analysis.spacing) + " " +
                            std::to_string(analysis.points) + " " + number(analysis.from) + " " +
                            number(analysis.to) + "\n";
  std::string measures;
  std::string control(analysis.prelude);
  for (const SpiceMeasure& measure : analysis.measures) {
    if (measure.stated) {
      measures += ".meas ac " + std::string(measure.name) + " ";
      switch (measure.how) {
        case SpiceMeasure::How::when:
          measures += "when " + spiceCondition(measure);
          break;
        case SpiceMeasure::How::min:
          measures += "min " + std::string(measure.signal);
          break;
        case SpiceMeasure::How::max:
          measures += "max " + std::string(measure.signal);
          break;
      }
      measures += "\n";
    }
    if (measure.reported)
      control += ppmLines(measure.name, *measure.reported, spiceCondition(measure));
  }
  out << ".save v(out)\n"
      << sweep << measures << ".control\nrun\n"
      << control << "quit\n.endc\n.end\n";
  return out.str();
}

}  // namespace tolvanek
