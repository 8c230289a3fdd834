// The standard series E3 to E192 (IEC 60063), held by the design command itself: the resistor
// series E12 to E192 from 1 ohm to 10 megohm, which `--series` snaps to instead of the drive C
// table of the tolerance, and any series over any span of decades for the part sets.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tolvanek {

enum class StandardSeries { e12, e24, e48, e96, e192, e3, e6 };

// The resistor series: "E12", "E24", "E48", "E96" or "E192" (any case); nothing for any other
// name.
std::optional<StandardSeries> seriesNamed(std::string_view name);
// The capacitor series: "E3", "E6", "E12" or "E24" (any case); nothing for any other name.
std::optional<StandardSeries> capacitorSeriesNamed(std::string_view name);
std::string_view nameOf(StandardSeries series);

// How many values each decade holds: 3, 6, 12, 24, 48, 96 or 192.
int valuesPerDecade(StandardSeries series);

// Every value of the series from `low` to `high` inclusive, in any decade, ascending: each the
// double nearest its decimal value (4.7e-9 for 4.7 nF). Empty when `high` is below `low`.
std::vector<double> seriesWithin(StandardSeries series, double low, double high);

// Every value of the series from 1 ohm to 10 megohm inclusive, ascending, in ohms.
std::span<const double> seriesValues(StandardSeries series);
inline constexpr double kWholeSeriesLowOhms = 1;
inline constexpr double kWholeSeriesHighOhms = 1e7;

// The value nearest to `target` by the drive C tables' rule: the first value above the target
// and the one before it, both as singles, the lower one when their distances are equal.
// Nothing when the target lies below the first value or at or above the last.
std::optional<float> nearestInSeries(std::span<const double> values, float target);

// The value on the other side of `target` from `chosen`: the next one up when the chosen value
// is at or below the target, the next one down otherwise. Nothing past either end.
std::optional<float> otherNeighbour(std::span<const double> values, float target, float chosen);

}  // namespace tolvanek
