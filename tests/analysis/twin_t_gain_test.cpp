// The notch search's two evaluations of the twin T's |H|^2 against the library's complex
// arithmetic: the exact one to the last bit, the bounds holding it wherever the search goes,
// deep nulls and parts far off balance among them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "command/network/twin_t_squared_gain.h"

namespace tolvanek {
namespace {

bool sameBits(long double a, long double b) {
  // The 80 bits of an extended double; its padding is not compared.
  return std::memcmp(&a, &b, 10) == 0;
}

// Balanced networks (an exact null where the library's rounding allows), the corners of every
// tolerance, and parts drawn near balance and far from it, over the whole range of parts.
std::vector<TwinTParts> designs() {
  std::vector<TwinTParts> made;
  for (double farads : {1e-12, 1e-9, 1e-7, 1e-5, 1e-3}) {
    for (double ohms = 10; ohms <= 1e7; ohms *= 3.7) {
      made.push_back({ohms, ohms, ohms / 2, farads, farads, 2 * farads});
      for (double off : {0.99, 1.05, 0.9}) {
        made.push_back(
            {ohms * off, ohms / off, ohms / 2 * off, farads / off, farads * off, 2 * farads / off});
      }
    }
  }
  std::mt19937_64 random(20261225);
  std::uniform_real_distribution<double> spread(-0.4, 0.4), decade(0, 6);
  for (int i = 0; i < 2000; ++i) {
    const double ohms = 100 * std::pow(10.0, decade(random)),
                 farads = 1e-10 * std::pow(10.0, decade(random));
    const double wide = i % 3 == 0 ? 1 : i % 3 == 1 ? 0.1 : 0.001;
    const auto off = [&] { return 1 + wide * spread(random); };
    made.push_back({ohms * off(), ohms * off(), ohms / 2 * off(), farads * off(), farads * off(),
                    2 * farads * off()});
  }
  return made;
}

// ln f around the notch's place as the search visits it: a decade each side, and ever closer.
std::vector<long double> pointsNear(const TwinTParts& parts) {
  const long double centre = std::log(rcCutoffHz(parts.r1, parts.c1));
  std::vector<long double> points;
  for (int i = -100; i <= 100; i += 5) points.push_back(centre + i * std::log(10.0L) / 100);
  const long double notch = std::log(quickNotchResponse(parts).notchHz);
  for (long double width = 0.05L; width > 1e-14L; width /= 3) {
    points.push_back(notch - width);
    points.push_back(notch + width / 2);
  }
  points.push_back(notch);
  return points;
}

TEST(ExactTwinTGain, GivesTheLibrarysBits) {
  int differing = 0;
  long checked = 0;
  for (const TwinTParts& parts : designs()) {
    const ExactTwinTGain exact(parts);
    for (const long double x : pointsNear(parts)) {
      const long double hertz = std::exp(x);
      const long double ours = exact(hertz), library = std::norm(twinTGain(parts, hertz));
      ++checked;
      if (!sameBits(ours, library) && ++differing <= 5) {
        ADD_FAILURE() << "R1 " << parts.r1 << " C1 " << parts.c1 << " at "
                      << static_cast<double>(hertz) << " Hz: " << static_cast<double>(ours)
                      << " against the library's " << static_cast<double>(library);
      }
    }
  }
  EXPECT_EQ(differing, 0) << "of " << checked;
}

// Parts at or beyond the limits go to the library, whose NaN and infinities they keep.
TEST(ExactTwinTGain, LeavesExtremePartsToTheLibrary) {
  const TwinTParts cases[] = {
      {0, 1000, 500, 1e-6, 1e-6, 2e-6},
      {1e-300L, 1000, 500, 1e-6, 1e-6, 2e-6},
      {1000, 1000, 500, 1e300L, 1e-6, 2e-6},
      {1000, 1000, 500, 1e-6, 1e-6, std::numeric_limits<long double>::infinity()},
      {1000, 1000, 500, 1e-6, 1e-6, std::numeric_limits<long double>::quiet_NaN()},
  };
  for (const TwinTParts& parts : cases) {
    const ExactTwinTGain exact(parts);
    for (const long double hertz : {0.0L, 1e-200L, 159.0L, 1e200L}) {
      const long double library = std::norm(twinTGain(parts, hertz));
      EXPECT_TRUE(sameBits(exact(hertz), library) ||
                  (std::isnan(exact(hertz)) && std::isnan(library)))
          << "R1 " << static_cast<double>(parts.r1) << " C1 " << static_cast<double>(parts.c1)
          << " C3 " << static_cast<double>(parts.c3) << " at " << static_cast<double>(hertz);
    }
  }
}

// The bounds must hold the exact value with room to spare (within the middle half of the range
// wherever they bound it away from 0), and be narrow enough to settle comparisons away from the
// null.
TEST(TwinTGainBounds, HoldTheExactValueWithRoomToSpare) {
  int outside = 0;
  long narrow = 0, checked = 0;
  for (const TwinTParts& parts : designs()) {
    const TwinTGainBounds bounds(parts);
    for (const long double x : pointsNear(parts)) {
      const double exact = static_cast<double>(std::norm(twinTGain(parts, std::exp(x))));
      const TwinTGainBounds::Range range = bounds.at(x);
      ++checked;
      const double middle = (range.low + range.high) / 2, half = (range.high - range.low) / 2;
      const bool held = range.low > 0 ? std::fabs(exact - middle) <= half / 2
                                      : range.low == 0 && exact <= range.high;
      if (!held && ++outside <= 5) {
        ADD_FAILURE() << "R1 " << parts.r1 << " C1 " << parts.c1 << " at ln f "
                      << static_cast<double>(x) << ": " << exact << " against " << range.low
                      << " to " << range.high;
      }
      if (range.high - range.low < 1e-9 * range.high) ++narrow;
    }
  }
  EXPECT_EQ(outside, 0) << "of " << checked;
  EXPECT_GT(narrow, checked / 2);
}

}  // namespace
}  // namespace tolvanek
