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

// IEC 60063's E3, E6 and E12 as published, in every decade the capacitors use.
TEST(StandardSeries, TheCapacitorSeriesHoldTheirPublishedValuesInEveryDecade) {
  const struct {
    StandardSeries series;
    std::vector<double> decade;
  } published[] = {
      {StandardSeries::e3, {1.0, 2.2, 4.7}},
      {StandardSeries::e6, {1.0, 1.5, 2.2, 3.3, 4.7, 6.8}},
      {StandardSeries::e12, {1.0, 1.2, 1.5, 1.8, 2.2, 2.7, 3.3, 3.9, 4.7, 5.6, 6.8, 8.2}},
  };
  for (const auto& p : published) {
    SCOPED_TRACE(nameOf(p.series));
    EXPECT_EQ(seriesWithin(p.series, 1, 9.99), p.decade);
    // 4.7 nF is the double of "4.7e-9", not 4.7 times a rounded 1e-9.
    std::vector<double> nano;
    for (double m : p.decade) nano.push_back(std::stod(std::to_string(m).substr(0, 3) + "e-9"));
    EXPECT_EQ(seriesWithin(p.series, 1e-9, 9.99e-9), nano);
    EXPECT_EQ(seriesWithin(p.series, 1e-12, 1e-2).size(), p.decade.size() * 10 + 1);
  }
  EXPECT_EQ(seriesWithin(StandardSeries::e3, 4.7e-9, 4.7e-9), std::vector<double>{4.7e-9});
  EXPECT_EQ(seriesWithin(StandardSeries::e3, 5e-9, 9e-9), std::vector<double>{});
  EXPECT_EQ(capacitorSeriesNamed("e6"), StandardSeries::e6);
  for (const char* bad : {"E48", "E96", "E192", "E 3", "3"}) {
    EXPECT_EQ(capacitorSeriesNamed(bad), std::nullopt) << bad;
  }
}

// The resistor series over any span are the same values as the series from 1 ohm to 10 megohm.
TEST(StandardSeries, WithinASpanTheyAreTheWholeSeriesValues) {
  for (StandardSeries series : {StandardSeries::e12, StandardSeries::e24, StandardSeries::e48,
                                StandardSeries::e96, StandardSeries::e192}) {
    const auto whole = seriesValues(series);
    EXPECT_EQ(seriesWithin(series, 1, 1e7), std::vector<double>(whole.begin(), whole.end()))
        << nameOf(series);
  }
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
