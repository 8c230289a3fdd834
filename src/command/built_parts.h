// The parts a builder buys and places for a report's design, as the bill of materials and the
// schematic list them: each part a single component, or two components of one value in
// parallel that stand for it, with the set it comes from and its tolerance.
#pragma once

#include <string>
#include <vector>

#include "command/report_record.h"

namespace tolvanek {

struct BuiltPart {
  PartName name;
  double value;        // ohms or farads, of each component
  int count;           // 1, or 2 for two of `value` in parallel
  std::string series;  // the resistor table, series or stock file; the capacitors' set
  double tolerancePercent;

  bool isResistor() const { return tolvanek::isResistor(name); }
  // What the part makes: its value, or for a parallel pair half of it (resistors) or twice it
  // (capacitors).
  double madeValue() const { return isResistor() ? value / count : value * count; }
};

// The design's parts in the report's order: resistors, then capacitors.
std::vector<BuiltPart> builtPartsOf(const ReportRecord& record);

// A part's value as a schematic writes it, ASCII with an SI prefix and no unit, to six
// significant digits: "1.58k", "100n", "2.2u", "47", "1M".
std::string partValueText(double value);

}  // namespace tolvanek
