// The page's exponential, logarithms and powers of a long double against the C library's on
// this machine (80-bit, correct to about an ulp): a few ulps apart at most.

#include "platform/web/long_double_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace tolvanek {
namespace {

namespace ldm = long_double_math;

constexpr long double kUlp = std::numeric_limits<long double>::epsilon();

// Relative distance in units of the last place.
long double ulpsApart(long double a, long double b) {
  if (a == b) return 0;
  return std::fabs(a - b) / (std::fabs(b) * kUlp);
}

std::vector<long double> spread(long double low, long double high, bool logarithmic, int count) {
  std::mt19937_64 draw(3);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<long double> values;
  for (int i = 0; i < count; ++i) {
    const long double t = unit(draw);
    values.push_back(logarithmic ? std::exp(std::log(low) + t * (std::log(high) - std::log(low)))
                                 : low + t * (high - low));
  }
  return values;
}

TEST(LongDoubleMath, ExponentialWithinAFewUlps) {
  for (const long double x : spread(-11000, 11000, false, 20000)) {
    ASSERT_LE(ulpsApart(ldm::exp(x), std::exp(x)), 4) << x;
  }
  for (const long double x : spread(-30, 30, false, 20000)) {
    ASSERT_LE(ulpsApart(ldm::exp(x), std::exp(x)), 4) << x;
  }
}

TEST(LongDoubleMath, LogarithmsWithinAFewUlps) {
  for (const long double x : spread(1e-300L, 1e300L, true, 20000)) {
    ASSERT_LE(ulpsApart(ldm::log(x), std::log(x)), 4) << x;
    ASSERT_LE(ulpsApart(ldm::log10(x), std::log10(x)), 4) << x;
  }
  // Near 1, where the logarithm is small and cancels.
  for (const long double x : spread(0.5L, 2.0L, false, 20000)) {
    if (std::fabs(x - 1) < 1e-3L) continue;
    ASSERT_LE(ulpsApart(ldm::log(x), std::log(x)), 8) << x;
  }
}

TEST(LongDoubleMath, EdgesAsTheLibraryHasThem) {
  const long double inf = std::numeric_limits<long double>::infinity();
  EXPECT_EQ(ldm::exp(0), 1);
  EXPECT_EQ(ldm::exp(inf), inf);
  EXPECT_EQ(ldm::exp(-inf), 0);
  EXPECT_TRUE(std::isnan(ldm::exp(std::nanl(""))));
  EXPECT_EQ(ldm::log(1), 0);
  EXPECT_EQ(ldm::log(0), -inf);
  EXPECT_EQ(ldm::log(inf), inf);
  EXPECT_TRUE(std::isnan(ldm::log(-1)));
  EXPECT_EQ(ldm::log10(1), 0);
}

TEST(LongDoubleMath, PowersWholeAndNot) {
  // The engineering prefixes' thousands: exact, and their reciprocals within an ulp.
  for (int k = -4; k <= 4; ++k) {
    const long double theirs = std::pow(1000.0L, static_cast<long double>(k));
    if (k >= 0) {
      EXPECT_EQ(ldm::pow(1000.0L, k), theirs) << k;
    } else {
      EXPECT_LE(ulpsApart(ldm::pow(1000.0L, k), theirs), 1) << k;
    }
  }
  EXPECT_EQ(ldm::pow(-2.0L, 3), -8);
  EXPECT_EQ(ldm::pow(5.0L, 0), 1);
  for (const long double x : spread(1e-3L, 1e3L, true, 2000)) {
    ASSERT_LE(ulpsApart(ldm::pow(x, 0.37L), std::pow(x, 0.37L)), 64) << x;  // about 1e-17
  }
}

}  // namespace
}  // namespace tolvanek
