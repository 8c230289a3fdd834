// The SPICE netlists of a design: a plain one for any SPICE, and one for ngspice that measures
// the report's figures.

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "command/number_text.h"
#include "command/report_writers.h"

namespace tolvanek {
namespace {

// Fine enough that a half-power point read between two points lies within a part per million.
constexpr int kPlainPointsPerDecade = 1000;

// Figures arrive as long double and are narrowed to double here, so a netlist carries a double's
// digits at most.
std::string number(long double value) {
  return shortestText(static_cast<double>(value));
}

// A linear search by name. A part the report lacks comes back as 0 and would be written into the
// netlist as that, so each part named in a network's spiceElements must be among the report's
// parts.
double partValue(const DesignReport& report, PartName name) {
  for (const Part& part : report.parts) {
    if (part.name == name) return writtenNumber(part);
  }
  return 0;
}

// The let line turns the whole frequency sweep into its deviation from the reported figure in
// parts per million, and the meas line reads that vector where the condition holds. With 1000
// reported and the crossing at 1000.01, it gives (1.00001 - 1) * 1e6 = 10.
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

// The title, the source and load and the network's elements, as both netlists begin.
void writeCircuit(const DesignReport& report, std::ostream& out) {
  // SPICE takes the first line of a netlist as its title whatever it holds, so this has to be
  // written before any element.
  out << "* tolvanek design " << nameOf(report.request.kind) << ": " << requestedText(report)
      << ", " << report.request.tolerance << " % resistors\n";
  const Circuit& circuit = report.request.circuit;
  if (!circuit.given) {
    out << "* the source drives node in with 1 V, node out is left open\n"
        << "V1 in 0 DC 0 AC 1\n";
  } else {
    out << "* " << circuitText(circuit) << "\n";
    // A source resistance adds the node src between V1 and in. Without one V1 drives in directly,
    // and no resistor of 0 ohms is written. Either way the source is 1 V AC, so vdb(out) reads as
    // the gain from the source.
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
}

// A decade's power of ten at or below `hertz` (`up`: at or above).
double decadeOf(double hertz, bool up) {
  // For 1500 the logarithm is about 3.18, which gives 1000 downwards and 10000 upwards; an exact
  // power of ten stays where it is.
  const double exponent = up ? std::ceil(std::log10(hertz)) : std::floor(std::log10(hertz));
  return std::pow(10.0, exponent);
}

}  // namespace

std::string plainSpiceNetlist(const DesignReport& report) {
  std::ostringstream out;
  writeCircuit(report, out);
  // Two decades either side of everything the report asks for and gives, in whole decades.
  double lowest = std::numeric_limits<double>::infinity(), highest = 0;
  // The negated comparison also turns away a NaN, which would otherwise spoil both bounds. A
  // frequency that is not set, as 0, leaves them alone.
  const auto take = [&](double hertz) {
    if (!(hertz > 0) || !std::isfinite(hertz)) return;
    lowest = std::min(lowest, hertz);
    highest = std::max(highest, hertz);
  };
  take(report.request.frequency);
  take(report.request.upper);
  for (const AchievedFigure& figure : report.achieved) {
    if (figure.info->form == FigureForm::hertz) take(static_cast<double>(figure.value));
  }
  // For figures from 250 Hz to 4 kHz, 2.5 goes down to 1 Hz and 400000 up to 1 MHz. At least one
  // frequency must have been taken, or the bounds are still infinity and 0.
  const double from = decadeOf(lowest / 100, false), to = decadeOf(highest * 100, true);
  out << "* the response at node out from " << hertzText(from) << " to " << hertzText(to) << "\n"
      << ".ac dec " << kPlainPointsPerDecade << " " << plainDigits(from) << " " << plainDigits(to)
      << "\n"
      << ".print ac vdb(out) vp(out)\n"
      << ".end\n";
  return out.str();
}

std::string ngspiceNetlist(const DesignReport& report) {
  std::ostringstream out;
  writeCircuit(report, out);
  const Circuit& circuit = report.request.circuit;
  const Network& network = networkOf(report.request.kind);
  std::vector<long double> figures;
  for (const AchievedFigure& figure : report.achieved) figures.push_back(figure.value);
  // The figures go in by position, so their order must stay that of the report's achieved list. A
  // report without a passband gain passes 0 dB.
  const SpiceAnalysis analysis =
      network.spiceAnalysis(figures, report.passbandGainDb.value_or(0), circuit.given);
  const std::string sweep = ".ac " + std::string(analysis.spacing) + " " +
                            std::to_string(analysis.points) + " " + number(analysis.from) + " " +
                            number(analysis.to) + "\n";
  std::string measures;
  // The prelude comes first, so that the lines appended below can use what it sets up.
  std::string control(analysis.prelude);
  for (const SpiceMeasure& measure : analysis.measures) {
    // The two tests are independent: a measure may give a .meas line, a comparison in the control
    // block, both or neither.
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
    // Only a measure with a reported figure can be compared, since the deviation divides by it.
    if (measure.reported)
      control += ppmLines(measure.name, *measure.reported, spiceCondition(measure));
  }
  // The comparisons must follow run, because the frequency vector they use exists only once the
  // sweep has been made; quit then ends ngspice instead of leaving it at its prompt.
  out << ".save v(out)\n"
      << sweep << measures << ".control\nrun\n"
      << control << "quit\n.endc\n.end\n";
  return out.str();
}

}  // namespace tolvanek
