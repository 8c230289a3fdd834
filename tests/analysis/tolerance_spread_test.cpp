// The worst case over the corners and the Monte Carlo draws, checked against ngspice's figures
// of the same corners and against a plain draw of the parts evaluated by brute force.

#include "command/analysis/tolerance_spread.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <random>

#include "command/analysis/design_spread.h"
#include "command/network/twin_t_notch.h"
#include "spice_oracle.h"

namespace tolvanek {
namespace {

// R3 is 1300 and not half of R1, which would be 1350, so this notch has a finite depth even at
// nominal values. kNotch50 below is balanced: 1580 is half of 3160 and C3 is twice C1.
const DesignParts kNotch60{FilterKind::notch, 2700, 2700, 1300, 1e-6, 1e-6, 2e-6};
const DesignParts kNotch50{FilterKind::notch, 3160, 3160, 1580, 1e-6, 1e-6, 2e-6};
const DesignParts kBand{FilterKind::bandPass, 316, 3160, 0, 1e-7, 1e-6};
const DesignParts kLow{FilterKind::lowPass, 1600, 0, 0, 1e-7};

TEST(WorstCase, EveryCornerAgreesWithTheSpiceAnalysis) {
  testing::SpiceOracle spice;
  for (const DesignParts& design : {kLow, kBand, kNotch60}) {
    const SpreadModel model = spreadModelOf(design, 0.05, 0.10);
    // Each range starts inverted, at plus and minus infinity, so that the first corner sets both
    // ends.
    std::vector<FigureRange> spiceRanges(model.figures.size(), {HUGE_VAL, -HUGE_VAL});
    unsigned corners = 0;
    const auto ranges = worstCase(
        model.parts, static_cast<int>(model.figures.size()), model.evaluate,
        [&](unsigned number, std::span<const double> values, std::span<const double> figures) {
          ++corners;
          const std::vector<double> ours(figures.begin(), figures.end());
          // The oracle sweeps only 2e-5 either side of our own frequencies. A frequency further
          // out than that makes it throw, so a gross error shows as an exception and not as a
          // failed comparison.
          const auto theirs = spice.figuresOf(withValues(design, values), ours);
          for (std::size_t f = 0; f < ours.size(); ++f) {
            EXPECT_NEAR(ours[f], theirs[f], 1e-6 * std::abs(theirs[f]))
                << model.figures[f]->key << " at corner " << number;
            spiceRanges[f].lowest = std::min(spiceRanges[f].lowest, theirs[f]);
            spiceRanges[f].highest = std::max(spiceRanges[f].highest, theirs[f]);
          }
        });
    // One corner for each choice of an end per part: the six parts of the notch give 64.
    EXPECT_EQ(corners, 1u << model.parts.size());
    for (std::size_t f = 0; f < ranges.size(); ++f) {
      // Both ends are judged against the size of the highest figure. The absolute value is needed
      // because gains in dB are negative, and a negative tolerance would fail every comparison.
      const double scale = std::abs(spiceRanges[f].highest);
      EXPECT_NEAR(ranges[f].lowest, spiceRanges[f].lowest, 1e-6 * scale) << model.figures[f]->key;
      EXPECT_NEAR(ranges[f].highest, spiceRanges[f].highest, 1e-6 * scale) << model.figures[f]->key;
    }
  }
}

// With 100 at 10 % and 2 at 50 % the ends are 90 and 110, and 1 and 3.
TEST(WorstCase, PutsEachPartAtBothEnds) {
  const TolerancedPart parts[] = {{100, 0.1}, {2, 0.5}};
  std::vector<std::vector<double>> seen;
  worstCase(
      parts, 1, [](std::span<const double> v, std::span<double> f) { f[0] = v[0] * v[1]; },
      [&](unsigned, std::span<const double> v, std::span<const double>) {
        // The spans are only views, so the values are copied to outlast the call.
        seen.emplace_back(v.begin(), v.end());
      });
  // The order matters too: the first part changes fastest, as if bit i of the corner's index chose
  // the end of part i. Index 2 is binary 10, which gives the first part's low end and the second's
  // high end, {90, 3}.
  const std::vector<std::vector<double>> expected = {{90, 1}, {110, 1}, {90, 3}, {110, 3}};
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Ends such as 100 * (1 + 0.1) are rounded in binary, so they are compared within a few units
    // in the last place.
    EXPECT_DOUBLE_EQ(seen[i][0], expected[i][0]);
    EXPECT_DOUBLE_EQ(seen[i][1], expected[i][1]);
  }
}

TEST(MonteCarlo, EverySampleLiesInsideTheWorstCaseBand) {
  for (const DesignParts& design : {kLow, kBand, kNotch60, kNotch50}) {
    const SpreadModel model = spreadModelOf(design, 0.05, 0.10);
    const int count = static_cast<int>(model.figures.size());
    const auto band = worstCase(model.parts, count, model.evaluate);
    monteCarlo(model.parts, count, model.evaluate, 20000, 7,
               [&](std::span<const double>, std::span<const double> figures) {
                 for (int f = 0; f < count; ++f) {
                   // A depth can be anything down to an exact null inside the corners: only
                   // its shallowest end is a bound.
                   if (model.figures[f]->key != "depth_db") {
                     // A failed ASSERT returns from the lambda alone: it skips the rest of this
                     // sample's figures but does not itself stop the draw.
                     ASSERT_GE(figures[f], band[f].lowest) << model.figures[f]->key;
                   }
                   ASSERT_LE(figures[f], band[f].highest) << model.figures[f]->key;
                 }
               });
  }
}

TEST(MonteCarlo, DrawsEachPartUniformlyWithinItsTolerance) {
  const TolerancedPart parts[] = {{1000, 0.05}, {1e-6, 0.10}};
  PartDraws draws(parts, 42);
  std::vector<double> first, second;
  double values[2];
  for (int i = 0; i < 100000; ++i) {
    draws.next(values);
    first.push_back(values[0]);
    second.push_back(values[1]);
  }
  const auto [low1, high1] = std::minmax_element(first.begin(), first.end());
  EXPECT_GE(*low1, 950);
  // Strictly below, since a draw is nominal * (1 + tolerance * (2u - 1)) with u in [0, 1), which
  // includes the low end but not the high one.
  EXPECT_LT(*high1, 1050);
  // 100000 draws over a width of 100 lie about 0.001 apart, so some ten of them are expected
  // within 0.01 of each end.
  EXPECT_NEAR(*low1, 950, 0.01);
  EXPECT_NEAR(*high1, 1050, 0.01);
  // A tenth of the draws in each tenth of the range, within 4 standard deviations.
  std::vector<int> tenths(10);
  // The ratio to nominal runs from 0.9 to 1.1, and each tenth is 0.02 wide: 1.05 gives 7.5 and is
  // counted in tenth 7.
  for (double v : second) ++tenths[static_cast<int>((v / 1e-6 - 0.9) / 0.02)];
  // A tenth's count is binomial with variance 100000 * 0.1 * 0.9 = 9000, so the margin is about
  // 379 draws.
  for (int n : tenths) EXPECT_NEAR(n, 10000, 4 * std::sqrt(9000.0));
}

TEST(MonteCarlo, GivesTheSameFiguresForTheSameSeed) {
  const SpreadModel model = spreadModelOf(kNotch60, 0.05, 0.10);
  const auto once = monteCarlo(model.parts, 2, model.evaluate, 2000, 123);
  const auto again = monteCarlo(model.parts, 2, model.evaluate, 2000, 123);
  const auto other = monteCarlo(model.parts, 2, model.evaluate, 2000, 124);
  // Figure 1 is the depth. The same seed must repeat it to the last bit, hence no tolerance.
  EXPECT_EQ(once[1].p50, again[1].p50);
  EXPECT_NE(once[1].p50, other[1].p50);
}

TEST(MonteCarlo, DrawsTheSequenceOfTheLibrarysGenerator) {
  // Past several refills of the state, for seeds at both ends and the library's default.
  for (std::uint64_t seed :
       {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{5489}, ~std::uint64_t{0}}) {
    Twister ours(seed);
    std::mt19937_64 library(seed);
    for (int i = 0; i < 2000; ++i)
      ASSERT_EQ(ours(), library()) << "seed " << seed << " output " << i;
    std::vector<std::uint64_t> block(1000);
    // The generator's state is 312 words, so after 2000 single outputs the block starts 128 words
    // into a state. This checks that fill continues from the middle of a state and across refills.
    ours.fill(block);
    for (std::uint64_t output : block) ASSERT_EQ(output, library()) << "seed " << seed;
  }
  // Nominal 1 and tolerance 1 reduce the draw to 1 + (2u - 1) = 2u, which is exact in a double, so
  // the expected value below can be compared for equality.
  const TolerancedPart one[] = {{1, 1}};
  PartDraws draws(one, 1);
  double value;
  draws.next(std::span(&value, 1));
  std::mt19937_64 engine(1);
  EXPECT_EQ(value, 2 * (static_cast<double>(engine() >> 11) * 0x1p-53));
}

// The points of a whole draw as they are defined: every sample's figures in order from the
// library's generator, sorted, each point interpolated between its two order statistics.
std::vector<Percentiles> sortedPoints(std::span<const TolerancedPart> parts, int count,
                                      const FigureFunction& evaluate, std::uint64_t samples,
                                      std::uint64_t seed) {
  std::mt19937_64 engine(seed);
  // The figures are kept as floats. The expected points are compared for equality, so rounding
  // here has to match that of the draw under test.
  std::vector<std::vector<float>> drawn(count);
  std::vector<double> values(parts.size()), figures(count);
  for (std::uint64_t s = 0; s < samples; ++s) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      // Each part takes one output, in the order of the parts and sample after sample; another
      // order would give other figures. The top 53 bits scaled by 2^-53 fill a double's precision
      // in [0, 1).
      const double u = static_cast<double>(engine() >> 11) * 0x1p-53;
      // For 1000 at 5 %, u = 0.25 gives 1000 * (1 - 0.025) = 975.
      values[i] = parts[i].nominal * (1 + parts[i].tolerance * (2 * u - 1));
    }
    evaluate(values, figures);
    for (int f = 0; f < count; ++f) drawn[f].push_back(static_cast<float>(figures[f]));
  }
  std::vector<Percentiles> points;
  for (std::vector<float>& figure : drawn) {
    std::sort(figure.begin(), figure.end());
    double at[3];
    for (int i = 0; i < 3; ++i) {
      // With 30000 samples the 5 % point lies at 0.05 * 29999 = 1499.95, so it is 95 % of the way
      // from the sorted value at index 1499 to the one at 1500.
      const double position = std::array{0.05, 0.50, 0.95}[i] * static_cast<double>(samples - 1);
      const auto below = static_cast<std::size_t>(position);
      const double fraction = position - static_cast<double>(below);
      at[i] = figure[below];
      // A single sample puts each position at 0, where there is no upper neighbour to read.
      if (fraction != 0 && below + 1 < samples) at[i] += fraction * (figure[below + 1] - at[i]);
    }
    points.push_back({at[0], at[1], at[2]});
  }
  return points;
}

TEST(MonteCarlo, GivesTheSortedDrawsPointsWhateverTheThreadsAndTheMemory) {
  const SpreadModel notch = spreadModelOf(kNotch60, 0.05, 0.10);
  const SpreadModel band = spreadModelOf(kBand, 0.05, 0.10);
  // Few distinct values: windows that hold too many, and ranks found in finer and finer bins.
  const TolerancedPart two[] = {{1000, 0.05}, {1e-6, 0.10}};
  const FigureFunction steps = [](std::span<const double> v, std::span<double> f) {
    // v[0] lies in [950, 1050), so the first figure takes only the whole numbers 95 to 104, the
    // second two values and the third one. Long runs of equal values then cover the ranks sought,
    // while the fourth figure stays continuous.
    f[0] = std::floor(v[0] / 10), f[1] = v[0] < 1000 ? -1.0 : 1.0, f[2] = 7;
    f[3] = v[0] * v[1];
  };
  struct Case {
    const char* name;
    // A view of parts owned by the models and the array above, which must outlive the cases.
    std::span<const TolerancedPart> parts;
    int figures;
    FigureFunction evaluate;
    std::uint64_t samples, seed;
  };
  const Case cases[] = {
      {"notch", notch.parts, 2, notch.evaluate, 30000, 5},
      {"band pass", band.parts, 3, band.evaluate, 20001, 11},
      {"steps", two, 4, steps, 200000, 3},
      {"one sample", notch.parts, 2, notch.evaluate, 1, 9},
  };
  // The largest case makes 200000 * 4 = 800000 values, well under 2^23, so the first two settings
  // can hold every draw.
  const MonteCarloSettings settings[] = {
      {1, std::uint64_t{1} << 23},  // everything held on one thread
      {7, std::uint64_t{1} << 23},  // on seven
      {0, 4000},                    // a pilot and windows, on every core
      {3, 40},                      // windows too small to hold anything: narrowed in bins
  };
  for (const Case& c : cases) {
    // Computed once per case: threads and memory may change how the points are found, but not one
    // bit of them.
    const auto expected = sortedPoints(c.parts, c.figures, c.evaluate, c.samples, c.seed);
    for (const MonteCarloSettings& setting : settings) {
      const auto got = monteCarlo(c.parts, c.figures, c.evaluate, c.samples, c.seed, {}, setting);
      ASSERT_EQ(got.size(), expected.size());
      for (std::size_t f = 0; f < got.size(); ++f) {
        const auto where = ::testing::Message()
                           << c.name << " figure " << f << ", " << setting.threads << " threads, "
                           << setting.heldValues << " held";
        EXPECT_EQ(got[f].p5, expected[f].p5) << where;
        EXPECT_EQ(got[f].p50, expected[f].p50) << where;
        EXPECT_EQ(got[f].p95, expected[f].p95) << where;
      }
    }
  }
}

TEST(MonteCarlo, PassesOnAFailureOfTheFigures) {
  const TolerancedPart one[] = {{1, 0.1}};
  // Atomic because the worker threads call the function at the same time, and captured by
  // reference so that copies of the function share one count.
  std::atomic<int> calls = 0;
  const FigureFunction failing = [&](std::span<const double>, std::span<double> f) {
    // Exactly one call sees 5000. Its exception has to cross from the thread that ran it to the
    // caller with its type kept.
    if (++calls == 5000) throw std::bad_alloc();
    f[0] = 1;
  };
  EXPECT_THROW(monteCarlo(one, 1, failing, 100000, 1, {}, {.threads = 4}), std::bad_alloc);
}

TEST(MonteCarlo, CountsTheCoresOfItsAffinity) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(usableCores(), static_cast<unsigned>(CPU_COUNT(&all)));
  // The first allowed core need not be core 0, and asking for one outside the allowed set could
  // fail.
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  // EXPECT and not ASSERT, so that a failure here still reaches the line that restores the
  // affinity for the tests that follow.
  EXPECT_EQ(usableCores(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

// The notch's minimum by brute force: the least of a fine grid of the nodal response.
double bruteForceDepth(std::span<const double> v) {
  const TwinTParts t{v[0], v[1], v[2], v[3], v[4], v[5]};
  const double centre = 1 / (kTwoPi * std::sqrt(v[0] * v[1] * v[3] * v[4]));
  double least = HUGE_VAL;
  // The grid runs from 10^-0.15 to 10^0.15, about 0.71 to 1.41 times the centre, in steps of about
  // 0.0115 %. It can step over the true minimum, so it reads slightly shallow at worst, which the
  // 0.01 dB margins in the percentile test allow for.
  for (int i = -3000; i <= 3000; ++i) {
    least = std::min(least,
                     static_cast<double>(std::norm(twinTGain(t, centre * std::pow(10, i * 5e-5)))));
  }
  return 10 * std::log10(least);
}

TEST(MonteCarlo, PercentilesAgreeWithAnIndependentDrawWithinSamplingError) {
  // An independent draw (another generator, brute-force minimum): each of our percentiles must
  // fall between the reference's order statistics 4 standard errors either side of it.
  const SpreadModel model = spreadModelOf(kNotch60, 0.05, 0.10);
  const auto ours = monteCarlo(model.parts, 2, model.evaluate, 20000, 99);
  std::minstd_rand other(2024);
  std::uniform_real_distribution<double> unit(-1, 1);
  constexpr int n = 4000;
  std::vector<double> depths;
  for (int s = 0; s < n; ++s) {
    double v[6];
    for (int i = 0; i < 6; ++i)
      v[i] = model.parts[i].nominal * (1 + model.parts[i].tolerance * unit(other));
    depths.push_back(bruteForceDepth(v));
  }
  std::sort(depths.begin(), depths.end());
  for (auto [p, value] : {std::pair{0.05, ours[1].p5}, {0.5, ours[1].p50}, {0.95, ours[1].p95}}) {
    // Four standard errors of a proportion among n draws. At p = 0.05 this is about 0.0138, so our
    // value must lie between the sorted depths at 144 and 255.
    const double error = 4 * std::sqrt(p * (1 - p) / n);
    const auto rank = [&](double q) {
      // The clamp keeps the index between 0 and n - 1 whatever the margin.
      return static_cast<std::size_t>(std::clamp(q, 0.0, 1.0) * (n - 1));
    };
    EXPECT_GE(value, depths[rank(p - error)] - 0.01) << p;
    EXPECT_LE(value, depths[rank(p + error)] + 0.01) << p;
  }
}

TEST(MonteCarlo, ShowsHowTheCapacitorsSetTheNotchDepth) {
  // 60 Hz at 5 %: -46.65 dB nominally, shallower with 10 % capacitors (a median of -42.4 dB,
  // and one design in twenty shallower than -34 dB). 50 Hz at 1 %: an
  // exact null nominally, near -64 dB with exact capacitors and near -50 dB with 5 % ones.
  const auto median = [](const DesignParts& d, double r, double c) {
    const SpreadModel model = spreadModelOf(d, r, c);
    return monteCarlo(model.parts, 2, model.evaluate, 10000, 1)[1].p50;
  };
  EXPECT_NEAR(median(kNotch60, 0.05, 0.10), -42.4, 1);
  // A tolerance of 0 keeps the capacitors at their nominal values, so the resistors alone spoil
  // the null.
  EXPECT_NEAR(median(kNotch50, 0.01, 0), -64, 2);
  EXPECT_NEAR(median(kNotch50, 0.01, 0.05), -50, 2);
}

TEST(Percentile, InterpolatesBetweenTheOrderStatistics) {
  // Deliberately out of order, so the result depends on percentile ordering the values itself.
  std::vector<float> values = {5, 1, 4, 2, 3};
  EXPECT_EQ(percentile(values, 0.5), 3);
  EXPECT_EQ(percentile(values, 0.0), 1);
  EXPECT_EQ(percentile(values, 1.0), 5);
  // The position is 0.05 * 4 = 0.2, a fifth of the way from 1 to 2.
  EXPECT_DOUBLE_EQ(percentile(values, 0.05), 1.2);
  std::vector<float> one = {7};
  EXPECT_EQ(percentile(one, 0.95), 7);
}

}  // namespace
}  // namespace tolvanek
