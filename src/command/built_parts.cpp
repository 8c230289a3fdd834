// The parts a builder buys for a design.

#include "command/built_parts.h"

#include <array>
#include <charconv>
#include <cmath>

#include "command/float_chars.h"
#include "command/number_text.h"

namespace tolvanek {

// Lists the components to buy for a design and writes their values the way a schematic does. When
// a search ran and found something, the parts come from its first result, where one part may stand
// for two components in parallel; a search without results falls through to the design's own
// parts, each a single component. Both routes take series names and tolerances from the same
// places, so a part is described alike whichever route made it. The value text is a separate step
// that rounds first and picks the prefix afterwards.
std::vector<BuiltPart> builtPartsOf(const ReportRecord& record) {
  std::vector<BuiltPart> parts;
  parts.reserve(record.design.parts.size());
  const PartSets& sets = record.analysis.sets;
  const std::string resistorSeries = sets.resistors.source == PartSet::Source::builtIn
                                         ? record.design.table
                                         : sets.resistors.name(false);
  const std::string capacitorSeries = sets.capacitors.name(true);
  if (record.search && !record.search->outcome.results.empty()) {
    // With a search the parts are its first result's, a paralleled pair two of one value.
    for (const SearchPart& part : record.search->outcome.results.front().parts) {
      const bool resistor = isResistor(part.name);
      // The count is the number of values the search gave the part, and only the first is kept as
      // the value. Two capacitors of 1u become value 1u and count 2, from which madeValue() works
      // out 2u.
      parts.push_back({.name = part.name,
                       .value = part.values.front(),
                       .count = static_cast<int>(part.values.size()),
                       .series = resistor ? resistorSeries : capacitorSeries,
                       .tolerancePercent = resistor ? record.design.request.tolerance
                                                    : record.analysis.capacitorTolerance});
    }
    return parts;
  }
  for (const Part& part : record.design.parts) {
    const bool resistor = part.isResistor();
    parts.push_back({.name = part.name,
                     .value = part.precise,
                     .count = 1,
                     .series = resistor ? resistorSeries : capacitorSeries,
                     .tolerancePercent = resistor ? record.design.request.tolerance
                                                  : record.analysis.capacitorTolerance});
  }
  return parts;
}

std::string partValueText(double value) {
  struct Prefix {
    int exponent;
    const char* sign;
  };
  // Largest first: partValueText takes the first prefix whose scale the value reaches, so another
  // order would pick one that is too small.
  static constexpr std::array<Prefix, 9> kPrefixes = {{{12, "T"},
                                                       {9, "G"},
                                                       {6, "M"},
                                                       {3, "k"},
                                                       {0, ""},
                                                       {-3, "m"},
                                                       {-6, "u"},
                                                       {-9, "n"},
                                                       {-12, "p"}}};
  // Written as a negated test so that NaN ends up here too, with zero, negative and infinite
  // values; none of them gets a prefix.
  if (!(value > 0) || !std::isfinite(value)) return shortestText(value);
  // Rounded to six digits first, so that 999.9999 is written 1k and not 1000.
  const std::string digits = significantDigits(value, 6);
  double rounded = value;
  readDouble(digits.data(), digits.data() + digits.size(), rounded);
  for (const Prefix& prefix : kPrefixes) {
    const double scale = std::pow(10.0, prefix.exponent);
    // The smallest prefix takes whatever is left, so 5e-13 is written 0.5p. Above it, 1580 misses
    // 1e6, reaches 1e3 and becomes 1.58k.
    if (rounded >= scale || prefix.exponent == -12) {
      return significantDigits(rounded / scale, 6) + prefix.sign;
    }
  }
  return shortestText(value);
}

}  // namespace tolvanek
