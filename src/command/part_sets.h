// The parts a design may be built from: the capacitors (the screens' ladder, a standard series
// or a stock file) within a range, and the resistors (the drive C table of the tolerance, a
// standard series or a stock file) within a window of ohms.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/analysis/standard_series.h"

namespace tolvanek {

// The part-set options as typed; the texts are checked when the command runs.
struct PartSetArguments {
  std::string capacitors = {};  // ladder, E3, E6, E12, E24 or a stock file; empty: ladder
  std::string capRange = {};    // MIN..MAX in farads; empty: 100p..10u
  std::string resistors = {};   // table, E12 to E192 or a stock file; empty: table (or --series)
  std::string minOhms = {};     // empty: 100
  std::string maxOhms = {};     // empty: 1M

  bool given() const {
    return !capacitors.empty() || !capRange.empty() || !resistors.empty() || !minOhms.empty() ||
           !maxOhms.empty();
  }
  bool operator==(const PartSetArguments&) const = default;
};

// One set of parts. `builtIn` is the design's own choice: the ladder for capacitors, the drive
// C table of the tolerance for resistors, which no range or window restricts.
struct PartSet {
  enum class Source { builtIn, series, file };
  Source source = Source::builtIn;
  std::optional<StandardSeries> series;
  std::filesystem::path file;  // as typed
  double low = 0, high = 0;    // the range or window, both inclusive
  std::vector<double> values;  // a series or a file: ascending, each once, within low..high

  // "ladder", "table", "E12" or the file as typed.
  std::string name(bool capacitors) const;

  // The built-in set within these bounds.
  static PartSet within(double low, double high) {
    PartSet set;
    set.low = low;
    set.high = high;
    return set;
  }
};

struct PartSets {
  bool given = false;  // a set option was typed (--series among them)
  bool named = false;  // one beside --series: JSON gives the sets only then, as --series did not
  PartSet capacitors = PartSet::within(100e-12, 10e-6);
  PartSet resistors = PartSet::within(100, 1e6);

  // Whether the design's parts come from anything but the ladder and the table.
  bool changesDesign() const {
    return capacitors.source != PartSet::Source::builtIn ||
           resistors.source != PartSet::Source::builtIn;
  }
};

// The sets of the options (`series`: --series, which means --resistors), series built and files
// read. Throws UsageFault for a text it cannot take, a stock file that cannot be read or holds
// a line that is not a value, and a set with no value left within its range or window.
PartSets partSetsOf(const PartSetArguments& arguments, std::string_view series);

// "Resistors: E96, 100 Ω to 1 MΩ; capacitors: E12, 100 pF to 10 µF", with `table` naming the
// drive C table when the resistors come from it.
std::string partSetsText(const PartSets& sets, std::string_view table);

// ---- The design's choice from a set ----

// The value of `values` (ascending, not empty) nearest `ideal` on a log scale, the smaller of
// two as near.
double nearestOnLogScale(const std::vector<double>& values, long double ideal);

}  // namespace tolvanek
