// The engineers' frequency reader: the forms it takes, their exact values, and what it refuses.

#include "command/frequency_reader.h"

#include <gtest/gtest.h>

namespace tolvanek {
namespace {

struct Reading {
  const char* text;
  double value;
};

TEST(FrequencyReader, ReadsTheFormsEngineersWrite) {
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
  };
  for (const Reading& reading : cases) {
    const std::optional<double> value = readFrequency(reading.text);
    ASSERT_TRUE(value) << reading.text;
    EXPECT_EQ(*value, reading.value) << reading.text;
  }
}

TEST(FrequencyReader, RefusesEverythingElse) {
  for (const char* text :
       {"",     " ",   "Hz",  "k",     "-",     ".",  "1 ",    " 1",     "1  Hz", "1kk",
        "1x",   "1hz", "1HZ", "4k7k",  "4.7k7", "1e", "1e+",   "1e3k",   "1,5",   "1 000",
        "0x10", "inf", "nan", "1e400", "--5",   "k7", "1kHzz", "1 k Hz", "5 %"}) {
    EXPECT_FALSE(readFrequency(text)) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace tolvanek
