// The command's own standard series: their sizes, spot values and the nearest-value rule.

#include "command/analysis/standard_series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tolvanek {
namespace {

bool holds(StandardSeries series, double value) {
  const auto values = seriesValues(series);
  return std::any_of(values.begin(), values.end(),
                     [&](double v) { return std::abs(v - value) < 1e-9 * value; });
}

TEST(StandardSeries, HoldEachDecadeFromOneOhmToTenMegohm) {
  for (auto [series, perDecade] : {std::pair{StandardSeries::e12, 12},
                                   {StandardSeries::e24, 24},
                                   {StandardSeries::e48, 48},
                                   {StandardSeries::e96, 96},
                                   {StandardSeries::e192, 192}}) {
    SCOPED_TRACE(nameOf(series));
    const auto values = seriesValues(series);
    EXPECT_EQ(valuesPerDecade(series), perDecade);
    ASSERT_EQ(values.size(), 7u * perDecade + 1);
    EXPECT_EQ(values.front(), 1.0);
    EXPECT_EQ(values.back(), 1e7);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end());
    // Every decade repeats the first one, ten times larger.
    for (std::size_t i = perDecade; i < values.size() - 1; ++i) {
      EXPECT_NEAR(values[i], 10 * values[i - perDecade], 1e-9 * values[i]);
    }
  }
}

TEST(StandardSeries, HoldTheirPublishedValues) {
  EXPECT_TRUE(holds(StandardSeries::e96, 9090));
  EXPECT_TRUE(holds(StandardSeries::e96, 9.31));
  EXPECT_FALSE(holds(StandardSeries::e96, 9.2));
  EXPECT_TRUE(holds(StandardSeries::e192, 98.8));
  EXPECT_TRUE(holds(StandardSeries::e192, 9.2));
  EXPECT_FALSE(holds(StandardSeries::e192, 9.19));
  EXPECT_TRUE(holds(StandardSeries::e48, 4.64));
  EXPECT_TRUE(holds(StandardSeries::e24, 9.1e6));
  EXPECT_TRUE(holds(StandardSeries::e24, 2.7));
  EXPECT_TRUE(holds(StandardSeries::e12, 4.7e3));
  EXPECT_FALSE(holds(StandardSeries::e12, 9.1));
}

TEST(StandardSeries, AreNamedInAnyCase) {
  EXPECT_EQ(seriesNamed("E96"), StandardSeries::e96);
  EXPECT_EQ(seriesNamed("e192"), StandardSeries::e192);
  for (const char* bad : {"", "E6", "E 12", "E960", "96"}) {
    EXPECT_EQ(seriesNamed(bad), std::nullopt) << bad;
  }
}

struct NearestCase {
  float target;
  std::optional<float> nearest;
  std::optional<float> other;
};

TEST(StandardSeries, SnapToTheNearestValueTheLowerOnATie) {
  const auto e12 = seriesValues(StandardSeries::e12);
  const NearestCase cases[] = {
      {1500, 1500, 1800},           // a value of the series; the other neighbour is the next up
      {1650, 1500, 1800},           // halfway
      {1651, 1800, 1500},           // nearer the upper
      {1.0f, 1.0f, 1.2f},           // the first value
      {0.99f, std::nullopt, 1.0f},  // below the series
      {1e7f, std::nullopt, std::nullopt},
      {9.9e6f, 1e7f, 8.2e6f},
  };
  for (const NearestCase& c : cases) {
    SCOPED_TRACE(c.target);
    const auto nearest = nearestInSeries(e12, c.target);
    EXPECT_EQ(nearest, c.nearest);
    EXPECT_EQ(otherNeighbour(e12, c.target, nearest.value_or(c.target)), c.other);
  }
}

}  // namespace
}  // namespace tolvanek
