/*
 * Gathers the capacitor and resistor values that the joint search picks from, each list with the
 * name of its source. A built-in source is read from the ladder or from the drive C table of the
 * design's tolerance, then cut to the set's bounds; another source passes on its own values as
 * they are.
 */
#include "command/search_values.h"

#include <algorithm>

#include "command/number_text.h"
#include "command/series_design.h"
#include "design/component_values.h"

namespace tolvanek {
namespace {

// Both bounds are inclusive. The sort has to come before `unique`, which drops only equal
// neighbours: 2, 1, 2 unsorted would keep both twos.
std::vector<double> within(std::span<const double> values, double least, double most) {
  std::vector<double> kept;
  for (const double v : values) {
    if (v >= least && v <= most) kept.push_back(v);
  }
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  return kept;
}

}  // namespace

SearchValues searchValuesOf(const DesignRequest& request, const Analysis& analysis,
                            FileSystem& files, const std::filesystem::path& driveC) {
  const PartSet& capacitors = analysis.sets.capacitors;
  const PartSet& resistors = analysis.sets.resistors;
  SearchValues values;
  if (capacitors.source == PartSet::Source::builtIn) {
    // The ladder's singles as the values they stand for: 1e-07, not 1.0000000116860974e-07.
    std::vector<double> ladder;
    for (const float c : ladderCapacitors()) ladder.push_back(asWritten(c));
    values.capacitors = within(ladder, capacitors.low, capacitors.high);
  } else {
    values.capacitors = capacitors.values;
  }
  values.capacitorSource = capacitors.name(true);
  if (resistors.source == PartSet::Source::builtIn) {
    const ResistorTable table = chooseResistorTable(static_cast<float>(request.tolerance));
    // Read as far as the window reaches: what lies above it is never used.
    StandardValues standard(files, hostPathOf(driveC, dosPathOf(table)), table);
    // `upTo` may also return the first value above the window, which `within` then removes.
    values.resistors = within(standard.upTo(resistors.high), resistors.low, resistors.high);
    values.resistorSource = dosPathOf(table);
  } else {
    values.resistors = resistors.values;
    values.resistorSource = resistors.name(false);
  }
  return values;
}

}  // namespace tolvanek
