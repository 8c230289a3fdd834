// The bill of materials: the parts a builder orders, as CSV.

#include <ostream>
#include <string>

#include "command/built_parts.h"
#include "command/number_text.h"
#include "command/report_writers.h"

namespace tolvanek {
namespace {

// "resistor, 1 %", "capacitor, 10 %, two in parallel make 2u".
std::string descriptionOf(const BuiltPart& part) {
  std::string text = part.isResistor() ? "resistor, " : "capacitor, ";
  text += shortestText(part.tolerancePercent) + " %";
  if (part.count == 2) text += ", two in parallel make " + partValueText(part.madeValue());
  return text;
}

}  // namespace

void writeBomReport(std::span<const BuiltPart> parts, std::ostream& out) {
  std::string rows = "reference,value,quantity,series,tolerance,description\n";
  for (const BuiltPart& part : parts) {
    for (const std::string& field :
         {std::string(textOf(part.name)), partValueText(part.value), std::to_string(part.count),
          part.series, shortestText(part.tolerancePercent) + "%"}) {
      appendCsvField(rows, field);
      rows += ',';
    }
    appendCsvField(rows, descriptionOf(part));
    rows += '\n';
  }
  out << rows;
}

}  // namespace tolvanek
