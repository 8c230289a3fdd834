#include "command/search_values.h"

#include <algorithm>

#include "command/number_text.h"
#include "command/series_design.h"
#include "design/component_values.h"

namespace tolvanek {
namespace {

constexpr double kLeastFarads = 100e-12, kMostFarads = 10e-6;
constexpr double kLeastOhms = 100, kMostOhms = 1e6;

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
  SearchValues values;
  // The ladder's singles as the values they stand for: 1e-07, not 1.0000000116860974e-07.
  std::vector<double> ladder;
  for (const float c : ladderCapacitors()) ladder.push_back(asWritten(c));
  values.capacitors = within(ladder, kLeastFarads, kMostFarads);
  values.capacitorSource = "ladder";
  if (analysis.series) {
    values.resistors = within(seriesValues(*analysis.series), kLeastOhms, kMostOhms);
    values.resistorSource = std::string(nameOf(*analysis.series));
  } else {
    const ResistorTable table = chooseResistorTable(static_cast<float>(request.tolerance));
    // Read as far as the window reaches: what lies above it is never used.
    StandardValues standard(files, hostPathOf(driveC, dosPathOf(table)), table);
    values.resistors = within(standard.upTo(kMostOhms), kLeastOhms, kMostOhms);
    values.resistorSource = dosPathOf(table);
  }
  return values;
}

}  // namespace tolvanek
