// The bill of materials: the parts a builder orders, as CSV.

#include <ostream>
#include <string>

#include "command/built_parts.h"
#include "command/number_text.h"
#include "command/report_writers.h"

namespace tolvanek {
namespace {

// A field as written, in double quotes when it holds a comma, a quote or a line end.
void appendField(std::string& row, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    row += text;
    return;
  }
  row += '"';
  for (char c : text) {
    if (c == '"') row += '"';
    row += c;
  }
  row += '"';
}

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
      appendField(rows, field);
      rows += ',';
    }
    appendField(rows, descriptionOf(part));
    rows += '\n';
  }
  out << rows;
}

}  // namespace tolvanek
