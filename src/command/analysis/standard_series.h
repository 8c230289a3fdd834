// The standard resistor series E12 to E192 (IEC 60063), 1 ohm to 10 megohm, held by the design
// command itself: `--series` snaps to one of them instead of the drive C table of the tolerance.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace tolvanek {

enum class StandardSeries { e12, e24, e48, e96, e192 };

// "E12", "E24", "E48", "E96" or "E192" (any case); nothing for any other name.
std::optional<StandardSeries> seriesNamed(std::string_view name);
std::string_view nameOf(StandardSeries series);

// How many values each decade holds: 12, 24, 48, 96 or 192.
int valuesPerDecade(StandardSeries series);

// Every value of the series from 1 ohm to 10 megohm inclusive, ascending, in ohms.
std::span<const double> seriesValues(StandardSeries series);

// The value nearest to `target` by the drive C tables' rule: the first value above the target
// and the one before it, both as singles, the lower one when their distances are equal.
// Nothing when the target lies below the first value or at or above the last.
std::optional<float> nearestInSeries(std::span<const double> values, float target);

// The value on the other side of `target` from `chosen`: the next one up when the chosen value
// is at or below the target, the next one down otherwise. Nothing past either end.
std::optional<float> otherNeighbour(std::span<const double> values, float target, float chosen);

}  // namespace tolvanek
