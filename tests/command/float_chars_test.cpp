// The printf and strtod forms of to_chars and from_chars, which the web page's library uses,
// against the standard library's own on this machine.

#include "command/float_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tolvanek {
namespace {

// Both template arguments are given by the callers as text<Number>(...), which picks the right
// overload of the writer and lets a captureless lambda turn into the function pointer.
template <typename Number>
std::string text(std::to_chars_result (*write)(char*, char*, Number), Number value) {
  char buffer[400];
  const auto result = write(buffer, buffer + sizeof buffer, value);
  EXPECT_EQ(result.ec, std::errc{});
  // The writers end their output without a null, so the length comes from result.ptr.
  return std::string(buffer, result.ptr);
}

// Bits must be the unsigned integer as wide as Number, or bit_cast does not compile. The seed is
// fixed, so a failing value turns up again on the next run.
template <typename Number, typename Bits>
std::vector<Number> samples(std::uint64_t seed) {
  std::vector<Number> values = {Number(0),
                                -Number(0),
                                Number(1),
                                Number(1e-7),
                                Number(1.5e8),
                                Number(1000),
                                Number(0.1),
                                Number(59.57171),
                                Number(123456789),
                                std::numeric_limits<Number>::max(),
                                std::numeric_limits<Number>::min(),
                                std::numeric_limits<Number>::denorm_min(),
                                Number(1e15),
                                Number(9.999999e14),
                                Number(1e-6),
                                Number(5e-324 * 0 + 1e-5)};
  std::mt19937_64 draw(seed);
  // The listed values count towards the 200000; infinities and NaNs are dropped and drawn again.
  while (values.size() < 200000) {
    const auto bits = static_cast<Bits>(draw());
    const Number value = std::bit_cast<Number>(bits);
    if (std::isfinite(value)) values.push_back(value);
  }
  // Values of everyday sizes too, which random bits seldom give.
  std::uniform_real_distribution<double> power(-8, 16);
  // The exponent is drawn evenly, so each decade from 1e-8 to 1e16 gets a like share, on both
  // sides of the 1e-6 and 1e15 limits of the fixed check.
  for (int i = 0; i < 50000; ++i) values.push_back(Number(std::pow(10.0, power(draw))));
  return values;
}

// Returns void because ASSERT_EQ needs it; the first mismatch ends the loop instead of reporting
// up to 250000 values.
template <typename Number, typename Bits>
void checkShortestAndFixed() {
  for (const Number value : samples<Number, Bits>(7)) {
    ASSERT_EQ(
        text<Number>(from_printf::shortestChars, value),
        text<Number>([](char* f, char* l, Number v) { return std::to_chars(f, l, v); }, value))
        << "shortest of " << value;
    const Number size = std::fabs(value);
    // Zero and sizes from 1e-6 up to but not including 1e15 go on to the fixed check: 1.5e8 does,
    // 1e-7 and 1e15 do not.
    if (size != 0 && (size < Number(1e-6) || size >= Number(1e15))) continue;  // never fixed
    ASSERT_EQ(
        text<Number>(from_printf::fixedChars, value),
        text<Number>([](char* f, char* l,
                        Number v) { return std::to_chars(f, l, v, std::chars_format::fixed); },
                     value))
        << "fixed of " << value;
  }
}

TEST(FloatChars, ShortestAndFixedSinglesAsTheLibraryWritesThem) {
  checkShortestAndFixed<float, std::uint32_t>();
}

TEST(FloatChars, ShortestAndFixedDoublesAsTheLibraryWritesThem) {
  checkShortestAndFixed<double, std::uint64_t>();
}

TEST(FloatChars, SignificantDigitsAsTheLibraryWritesThem) {
  for (const double value : samples<double, std::uint64_t>(11)) {
    // The precision counts significant digits, not decimals: 123456789 at 4 digits is 1.235e+08.
    for (const int digits : {4, 6}) {
      char mine[64], theirs[64];
      const auto a = from_printf::generalChars(mine, mine + sizeof mine, value, digits);
      const auto b =
          std::to_chars(theirs, theirs + sizeof theirs, value, std::chars_format::general, digits);
      ASSERT_EQ(std::string(mine, a.ptr), std::string(theirs, b.ptr)) << value << ", " << digits;
    }
  }
}

TEST(FloatChars, ReadsWhatFromCharsReadsAndStopsWhereItStops) {
  const char* texts[] = {"5",        "-5",     "+5",     " 5",   "0x10",
                         "1e999",    "-1e999", "1e-999", "5%",   ".5",
                         "5.",       "inf",    "-inf",   "nan",  "",
                         "-",        "e5",     "1e",     "1e+3", "4.9406564584124654E-324",
                         "2.5e-310", "1,5",    "12 ",    "0009"};
  for (const std::string t : texts) {
    double mine = -1, theirs = -1;
    const auto a = from_printf::readDouble(t.data(), t.data() + t.size(), mine);
    // The end pointer leaves out the string's null, so the empty text is an empty range. Where
    // reading stops counts too: "0x10" gives 0 and stops at offset 1, before the x.
    const auto b = std::from_chars(t.data(), t.data() + t.size(), theirs);
    EXPECT_EQ(a.ec, b.ec) << '"' << t << '"';
    EXPECT_EQ(a.ptr - t.data(), b.ptr - t.data()) << '"' << t << '"';
    // On an error the library leaves its number at -1, so only the error and the stopping place
    // are compared. Comparing bits tells -0 from 0 and lets a NaN equal itself, which == would
    // not.
    if (b.ec == std::errc{}) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(mine), std::bit_cast<std::uint64_t>(theirs))
          << '"' << t << '"';
    }
  }
}

}  // namespace
}  // namespace tolvanek
