// Reading typed numbers and printing singles in the seven-digit number format.

#include "console/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "console/program_end.h"
#include "support/fake_platform.h"
#include "support/screen_text.h"

namespace tolvanek {
namespace {

// Tests the two directions between text and numbers through tables of exact results.
// `numericValue` reads the number at the start of a text as a double and reports overflow or a
// type mismatch by throwing `ConsoleError` with the number and the place of the call. `numberText`
// turns a single into text with at most seven significant digits, and `putNumber` prints that text
// as one piece.
struct ReadCase {
  const char* text;
  double value;
};

TEST(NumericValueTest, ReadsTheNumberAtTheStartOfTheText) {
  // Blanks inside a decimal number are skipped, so "1 000" is 1000, while a comma ends it. Hex and
  // octal values that fit in 16 bits are read as signed 16-bit numbers: &H8000 is -32768 and
  // &HFFFF is -1. Larger ones are signed 32-bit numbers, so &H10000 is 65536 but &HFFFFFFFF is -1
  // again. Leading zeros don't count towards the size.
  const ReadCase cases[] = {
      // nothing to read
      {"", 0},
      {"M", 0},
      {"$5", 0},
      {"abc", 0},
      {"-", 0},
      {"--5", 0},
      {".", 0},
      {"..5", 0},
      // leading and inner blanks, signs, the rest of the text ignored
      {" \t\n12", 12},
      {"1k", 1},
      {"15 KHz", 15},
      {"1,000", 1},
      {"1 000", 1000},
      {"- 5", -5},
      {"+5", 5},
      {" - 1 . 5", -1.5},
      {"1\r2", 12},
      // decimal point and exponent
      {"1e3", 1000},
      {"1E3", 1000},
      {"1d3", 1000},
      {"1D+3", 1000},
      {"1e-3", 0.001},
      {"1E 3", 1000},
      {"1000.", 1000},
      {"1E", 1},
      {"1E--5", 1},
      {".5", 0.5},
      {"1.2.3", 1.2},
      {"0.159", 0.159},
      {"-0", 0},
      {"0E999", 0},
      {".000000000000000000000000000001", 1e-30},
      // 19 significant digits taken; later ones before the point still count as zeros
      {"00012345678901234567890123", 1234567890123456789e4},
      {"0.12345678901234567890123", 0.1234567890123456789},
      // the dropped .1 leaves the exact midpoint between two doubles, which rounds to even
      {"9223372036854776832.1", 9223372036854775808.0},
      // the edges of the double range
      {"1E-400", 0},
      {"1E-999999999999", 0},
      {"4.9E-324", std::numeric_limits<double>::denorm_min()},
      {"1.7976931348623157E308", DBL_MAX},
      {"-1.7976931348623157E308", -DBL_MAX},
      // other bases
      {"&H10", 16},
      {"&h1f", 31},
      {"&O17", 15},
      {"&o17", 15},
      {"&17", 15},
      {"&H7FFF", 32767},
      {"&H8000", -32768},
      {"&HFFFF", -1},
      {"&H10000", 65536},
      {"&HFFFF0000", -65536},
      {"&HFFFFFFFF", -1},
      {"&37777777777", -1},
      {"&H0000000010", 16},
      {"&", 0},
      {"&H", 0},
      {"&8", 0},
      {"&H-10", 0},
      {"&H 10", 0},
      {" &H10", 16},
      {"&HFG", 15},
      // type suffixes that fit or are ignored
      {"5#", 5},
      {"1.5!", 1.5},
      {"1E3#", 1000},
      {"5%", 5},
      {"5 %", 5},
      {"-32768%", -32768},
      {"32767%", 32767},
      {"%", 0},
      {"2147483647&", 2147483647},
      {"-2147483648&", -2147483648.0},
      {"&H10%", 16},
      {"&HFFFF%", -1},
      {"&H10000&", 65536},
      {"&H10000 %", 65536},
      {"1.2345@", 1.2345},
      {"922337203685477.5807@", 922337203685477.5807},
      {"-922337203685477.5808@", -922337203685477.5808},
      {"5?", 5},
  };
  for (const ReadCase& c : cases) {
    const double value = numericValue(c.text);
    EXPECT_EQ(value, c.value) << "|" << c.text << "|";
    // -0.0 compares equal to 0, so the check above cannot tell them apart; only the sign bit does.
    EXPECT_FALSE(std::signbit(value) && value == 0) << "negative zero for |" << c.text << "|";
  }
}

TEST(NumericValueTest, StopsWithOverflowOrTypeMismatch) {
  // 6 is overflow and 13 a type mismatch. With % or & the number must be whole and fit in 16 or 32
  // signed bits, and it may have neither a point nor an exponent: "10.%" and "1E2%" fail although
  // their values are whole. With @ it may have at most four decimals, and an exponent is refused
  // too.
  const struct {
    const char* text;
    int error;
  } cases[] = {
      {"1E400", 6},
      {"-1E400", 6},
      {"1.8E308", 6},
      {"1E999999999999", 6},
      {"123456789012345678901234567890E300", 6},
      {"&H100000000", 6},
      {"&40000000000", 6},
      {"1.5%", 13},
      {"70000%", 13},
      {"32768%", 13},
      {"-32769%", 13},
      {"1E2%", 13},
      {"10.%", 13},
      {"2147483648&", 13},
      {"1.5&", 13},
      {"&H10000%", 13},
      {"1.23456@", 13},
      {"1E2@", 13},
      {"922337203685477.5808@", 13},
      {"-922337203685477.5809@", 13},
      {"12345678901234567890@", 13},
  };
  for (const auto& c : cases) {
    // Stays 0 when nothing is thrown, so a text that is wrongly accepted fails the comparison.
    int error = 0;
    try {
      numericValue(c.text);
    } catch (const ConsoleError& e) {
      error = e.number;
    }
    EXPECT_EQ(error, c.error) << "|" << c.text << "|";
  }
}

TEST(NumericValueTest, TheErrorNamesThePlaceOfTheCall) {
  const auto here = SourceLocation::current();
  try {
    numericValue("1E400");  // on the line after `here`
    FAIL() << "no error";
  } catch (const ConsoleError& error) {
    // The call stands two lines below `here`, with `try {` between them. Adding or removing a line
    // there means changing this offset.
    EXPECT_EQ(error.where.line(), here.line() + 2);
    EXPECT_STREQ(error.where.file_name(), here.file_name());
  }
}

struct PrintCase {
  float value;
  const char* text;
};

TEST(NumberTextTest, PrintsSignSevenDigitsAndOneBlank) {
  // The first place holds a minus or a blank, and a zero before the point is left out. 1234567.5
  // has eight digits and rounds to 1234568. Whole numbers of eight digits take an exponent, as
  // 10000000 does. Below 1 the plain form is kept while seven decimals are enough: .0000001 fits,
  // but 0.00000015 would need eight and becomes 1.5E-07.
  const PrintCase cases[] = {
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {1.0f, " 1 "},
      {-2.5f, "-2.5 "},
      {0.5f, " .5 "},
      {-0.5f, "-.5 "},
      {0.1f, " .1 "},
      {static_cast<float>(4990.0L * static_cast<long double>(0.001f)), " 4.99 "},
      {15.9000006f, " 15.9 "},
      {47.0000038f, " 47 "},
      {4.69999981f, " 4.7 "},
      {100.0f, " 100 "},
      {1000.0f, " 1000 "},
      {999.999023f, " 999.999 "},
      {123.456795f, " 123.4568 "},
      {0.333333343f, " .3333333 "},
      {0.666666687f, " .6666667 "},
      {1234567.0f, " 1234567 "},
      {1234567.5f, " 1234568 "},
      {1000000.0f, " 1000000 "},
      {10000000.0f, " 1E+07 "},
      {10000005.0f, " 1.000001E+07 "},
      {12345678.0f, " 1.234568E+07 "},
      {22100000.0f, " 2.21E+07 "},
      {-22100000.0f, "-2.21E+07 "},
      {0.00001f, " .00001 "},
      {0.0000001f, " .0000001 "},
      {0.00000015f, " 1.5E-07 "},
      {0.00000123f, " 1.23E-06 "},
      {0.00000001f, " 1E-08 "},
      {0.12345678f, " .1234568 "},
      {0.012345678f, " 1.234568E-02 "},
      {9999999.0f, " 9999999 "},
      {FLT_MAX, " 3.402823E+38 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
  };
  for (const PrintCase& c : cases) {
    // The cast affects only the failure message, where it shows the value with the precision of a
    // double.
    EXPECT_EQ(numberText(c.value), c.text) << static_cast<double>(c.value);
  }
}

TEST(NumberTextTest, PrintsWithTheFitTestOfTheWholeText) {
  testing::FakePlatform platform;
  Console console{platform};
  console.clearScreen();
  console.moveCursor(3, 77);
  putNumber(console, 4.7f);  // " 4.7 " needs five cells; four are left
  // The text must move as a whole: row 3 gets no part of it, and after its five characters the
  // cursor stands in column 6 of row 4.
  EXPECT_EQ(testing::rowText(console.screen(), 3), "");
  EXPECT_EQ(testing::textAt(console.screen(), 4, 1, 5), " 4.7 ");
  EXPECT_EQ(console.screen().cursorRow, 4);
  EXPECT_EQ(console.screen().cursorColumn, 6);
}

}  // namespace
}  // namespace tolvanek
