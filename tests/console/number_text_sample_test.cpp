// The number text of a few million singles against a formatter written from the rules alone:
// the neighbours of every power of ten, every single whose exact value lies halfway between
// two seven-digit numbers, and random bit patterns. tools/check_number_text does all 2^32.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "console/number_text.h"
#include "support/number_text_oracle.h"

namespace tolvanek {
namespace {

// Checks one bit pattern (and its negative, with `bothSigns`); returns the number of
// mismatches (the first few are reported).
int check(std::uint32_t bits, int& reported, bool bothSigns = true) {
  int mismatches = 0;
  for (const std::uint32_t pattern : {bits, bits ^ 0x80000000u}) {
    if (pattern != bits && !bothSigns) break;
    const float value = std::bit_cast<float>(pattern);
    const auto expected = oracle::numberTextOf(value);
    if (!expected) continue;
    const std::string printed = numberText(value);
    if (printed == *expected) continue;
    ++mismatches;
    if (reported++ < 10) {
      ADD_FAILURE() << std::hex << pattern << ": printed |" << printed << "|, the rules give |"
                    << *expected << "|";
    }
  }
  return mismatches;
}

TEST(NumberTextSample, NeighboursOfEveryPowerOfTen) {
  int reported = 0;
  int mismatches = 0;
  for (int power = -45; power <= 38; ++power) {
    const float nearest = std::strtof(("1e" + std::to_string(power)).c_str(), nullptr);
    const auto bits = static_cast<std::int64_t>(std::bit_cast<std::uint32_t>(nearest));
    for (std::int64_t step = -1000; step <= 1000; ++step) {
      const std::int64_t pattern = bits + step;
      if (pattern >= 0 && pattern < 0x7F800000) {
        mismatches += check(static_cast<std::uint32_t>(pattern), reported);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Ties: an eight-digit d ending in 5 times 10^-k, exact as a single when 5^k divides d and
// d / 5^k (odd, since d is) fits the 24 bits of a single's mantissa: (d / 5^k) * 2^-k. These
// are all the singles that are exactly halfway between two seven-digit numbers. One shard for
// each first digit of d.
class NumberTextTies : public ::testing::TestWithParam<int> {};

TEST_P(NumberTextTies, EveryExactHalfwayValue) {
  int reported = 0;
  int mismatches = 0;
  long checked = 0;
  const std::uint64_t from = static_cast<std::uint64_t>(GetParam()) * 10'000'000 + 5;
  for (std::uint64_t d = from; d < from + 10'000'000; d += 10) {
    std::uint64_t odd = d;
    for (int k = 0;; ++k) {
      if (odd < (1u << 24)) {
        const float value = std::ldexp(static_cast<float>(odd), -k);
        mismatches += check(std::bit_cast<std::uint32_t>(value), reported, false);
        ++checked;
      }
      if (odd % 5 != 0) break;
      odd /= 5;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(FirstDigit, NumberTextTies, ::testing::Range(1, 10));

// Singles whose exact value has 17 significant digits ending in 5, halfway between two
// 16-digit numbers: m 2^-k with m odd and m 5^k from 10^16 to 10^17, which needs k from 13 to
// 24. Every one for k from 17 on, a spread of a few thousand below that.
TEST(NumberTextSample, SixteenDigitHalfwayValues) {
  int reported = 0;
  int mismatches = 0;
  long checked = 0;
  constexpr std::uint64_t kSixteenDigits = 10'000'000'000'000'000;
  std::uint64_t fives = 1;
  for (int k = 1; k <= 24; ++k) {
    fives *= 5;
    const std::uint64_t low = (kSixteenDigits + fives - 1) / fives | 1;
    const std::uint64_t high =
        std::min<std::uint64_t>((10 * kSixteenDigits - 1) / fives, (1u << 24) - 1);
    if (low > high) continue;
    const std::uint64_t stride = k >= 17 ? 2 : 2 * ((high - low) / 10000 + 1);
    for (std::uint64_t m = low; m <= high; m += stride) {
      mismatches +=
          check(std::bit_cast<std::uint32_t>(std::ldexp(static_cast<float>(m), -k)), reported);
      ++checked;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(checked, 0);
}

TEST(NumberTextSample, RandomBitPatterns) {
  std::mt19937 random(20261222);
  int reported = 0;
  int mismatches = 0;
  for (int i = 0; i < 1'000'000; ++i)
    mismatches += check(static_cast<std::uint32_t>(random()), reported);
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace tolvanek
