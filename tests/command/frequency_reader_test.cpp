// The engineers' frequency reader, kind names and tolerances: the forms they take, their exact
// values, and what they refuse.

#include "command/frequency_reader.h"

#include <gtest/gtest.h>

#include "command/filter_design.h"

namespace tolvanek {
namespace {

// A text and the double it must give to the last bit; the test compares with EXPECT_EQ, with no
// margin.
struct Reading {
  const char* text;
  double value;
};

TEST(FrequencyReader, ReadsTheFormsEngineersWrite) {
  // A prefix may stand in place of the decimal point: 4k7 is 4.7 times 1e3, so 4700. Zero and
  // negative numbers are read as well, so a caller that needs a positive frequency has to check
  // for it.
  const Reading cases[] = {
      {"1000", 1000},
      {"1e3", 1000},
      {"1E3", 1000},
      {"1k", 1000},
      {"1K", 1000},
      {"4k7", 4700},
      {"2M2", 2.2e6},
      {"4u7", 4.7e-6},
      {"2.2M", 2.2e6},
      {"15kHz", 15000},
      {"60Hz", 60},
      {"60 Hz", 60},
      {"1.5 kHz", 1500},
      {"5m", 5e-3},
      {"5mHz", 5e-3},
      {"5MHz", 5e6},
      {"1G", 1e9},
      {"3p", 3e-12},
      {"3n", 3e-9},
      {"2u", 2e-6},
      {"2\xC2\xB5", 2e-6},
      {"2\xCE\xBC", 2e-6},
      {".5", 0.5},
      {"1.", 1},
      {"-5", -5},
      {"+5", 5},
      {"-1k", -1000},
      {"0", 0},
      {"1e-3", 1e-3},
      {"0.1k", 100},
      {"1178000", 1178000},
      // One rounding of the decimal, as from_chars gives it: 4k7 is exactly 4.7e3.
      {"0k1", 100},
      {"1k178", 1178},
      // The unit in any case; a prefix keeps its case (m milli, M mega, k and K kilo).
      {"60hz", 60},
      {"60HZ", 60},
      {"60hZ", 60},
      {"1khz", 1000},
      {"1KHZ", 1000},
      {"1 khz", 1000},
      {"1mhz", 1e-3},
      {"1mHZ", 1e-3},
      {"1Mhz", 1e6},
      {"1MHZ", 1e6},
      // meg, mega as SPICE writes it, in any case, and never read as milli.
      {"1meg", 1e6},
      {"1MEG", 1e6},
      {"1Meg", 1e6},
      {"2.2meg", 2.2e6},
      {"1 meg", 1e6},
      {"1megHz", 1e6},
      {"1MEGHZ", 1e6},
      {"4meg7", 4.7e6},
  };
  for (const Reading& reading : cases) {
    const std::optional<double> value = readFrequency(reading.text);
    // Tests that there is a value, not that it is nonzero, so "0" passes; it must come before the
    // dereference below.
    ASSERT_TRUE(value) << reading.text;
    EXPECT_EQ(*value, reading.value) << reading.text;
  }
}

TEST(FrequencyReader, RefusesEverythingElse) {
  // The whole text has to fit: one blank at most, and only between number and unit or prefix; one
  // prefix, not after an exponent (1e3k) nor with digits after it when there is a point already
  // (4.7k7). A number too large for a double, 1e400, is refused rather than read as infinity.
  for (const char* text :
       {"",      " ",     "Hz",     "k",     "-",     ".",    "1 ",    " 1",     "1  Hz", "1kk",
        "1x",    "1h",    "1H",     "4k7k",  "4.7k7", "1e",   "1e+",   "1e3k",   "1,5",   "1 000",
        "0x10",  "inf",   "nan",    "1e400", "--5",   "k7",   "1kHzz", "1 k Hz", "5 %",   "1me",
        "1mega", "1megg", "1e3meg", "meg",   "1Kk",   "1hzz", "1 hz ", "1MM"}) {
    EXPECT_FALSE(readFrequency(text)) << '"' << text << '"';
  }
}

TEST(KindNames, AreReadInAnyCaseAndWithAHyphen) {
  // One hyphen is taken, and only between the two words: low-pass is read, while low--pass and
  // not-ch are not.
  const std::pair<const char*, std::optional<FilterKind>> cases[] = {
      {"lowpass", FilterKind::lowPass},
      {"LowPass", FilterKind::lowPass},
      {"LOWPASS", FilterKind::lowPass},
      {"low-pass", FilterKind::lowPass},
      {"Low-Pass", FilterKind::lowPass},
      {"high-pass", FilterKind::highPass},
      {"HighPass", FilterKind::highPass},
      {"Band-Pass", FilterKind::bandPass},
      {"bandpass", FilterKind::bandPass},
      {"NOTCH", FilterKind::notch},
      {"notch", FilterKind::notch},
      {"low pass", std::nullopt},
      {"low--pass", std::nullopt},
      {"lowpas", std::nullopt},
      {"-pass", std::nullopt},
      {"not-ch", std::nullopt},
      {"", std::nullopt},
      {"lowpass ", std::nullopt},
  };
  // Comparing optionals checks presence and kind at once, so a refused name must give nullopt.
  for (const auto& [text, kind] : cases) EXPECT_EQ(filterKindNamed(text), kind) << text;
}

TEST(Tolerances, TakeAPercentSign) {
  // One blank may stand before the percent sign. 2% is well formed but not an offered tolerance,
  // and 05 is refused although its number is 5, so a leading zero matters.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"1", 1},
      {"5", 5},
      {"10", 10},
      {"5%", 5},
      {"10 %", 10},
      {"1%", 1},
      {"%", std::nullopt},
      {"5%%", std::nullopt},
      {"5  %", std::nullopt},
      {"2%", std::nullopt},
      {"05", std::nullopt},
      {" 5", std::nullopt},
  };
  for (const auto& [text, tolerance] : cases) EXPECT_EQ(toleranceNamed(text), tolerance) << text;
}

}  // namespace
}  // namespace tolvanek
