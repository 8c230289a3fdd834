// Random input against the input surfaces of the console: typed numbers and whole edited
// lines. Run under the sanitizers in CI, these catch out-of-range cells, undefined conversions
// and broken invariants that the example tables miss. The seeds are fixed, so failures repeat.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "console/console.h"
#include "console/number_text.h"
#include "support/fake_platform.h"

namespace tolvanek {
namespace {

using testing::FakePlatform;

// Feeds seeded pseudo-random input to numericValue, numberText and Console::readEntry and checks
// properties that must hold for whatever comes, not fixed results. Typed text has to give a finite
// value or error 6 or 13, a printed single has to read back close to itself, and an edited line
// has to keep its length and cursor within limits. Each test owns its generator, so the tests do
// not depend on their order.
TEST(RandomInputTest, NumericValueOfAnyTextIsANumberOrAnOrdinaryError) {
  std::mt19937 random(20261222);
  const std::string alphabet = "0123456789+-.eEdD&hHoO%#!@, \t\"abcxyzF9";
  for (int round = 0; round < 20000; ++round) {
    Text text;
    const int length = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < length; ++i) {
      // About one character in eight is an arbitrary byte, NUL and bytes above 127 included. The
      // others come from the alphabet, so that many texts look enough like numbers to get past the
      // first character.
      text += random() % 8 == 0 ? static_cast<char>(random() % 256)
                                : alphabet[random() % alphabet.size()];
    }
    try {
      const double value = numericValue(text);
      ASSERT_TRUE(std::isfinite(value)) << text;
    } catch (const ConsoleError& error) {
      ASSERT_TRUE(error.number == 6 || error.number == 13) << text << ": " << error.number;
    }
  }
}

TEST(RandomInputTest, NumberTextOfAnyFiniteSingleReadsBackToSevenDigits) {
  std::mt19937 random(4711);
  for (int round = 0; round < 20000; ++round) {
    float value;
    // Random bits rather than random values reach every exponent, the denormals and both zeros.
    // The patterns of infinities and NaNs are skipped below.
    const std::uint32_t bits = static_cast<std::uint32_t>(random());
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const Text text = numberText(value);
    ASSERT_GE(text.size(), 3u);
    ASSERT_EQ(text.back(), ' ') << text;
    ASSERT_TRUE(text[0] == ' ' || text[0] == '-') << text;
    const double back = numericValue(text);
    if (value != 0) {
      // Rounding to seven digits is off by at most half a unit in the seventh, which weighs most
      // just above a power of ten: 1.0000005 shown as 1.000000 or 1.000001 is off by 5e-7 of the
      // value. The rest of the bound is slack.
      ASSERT_LE(std::fabs(back - value), std::fabs(static_cast<double>(value)) * 5.1e-7)
          << value << " printed as |" << text << "|";
    }
  }
}

TEST(RandomInputTest, EditingAnyKeysKeepsTheLineAndTheCursorOnTheScreen) {
  const Key keys[] = {
      characterKey('a'),
      characterKey('7'),
      characterKey(' '),
      characterKey(','),
      characterKey('"'),
      characterKey(200),
      namedKey(KeyType::esc),
      namedKey(KeyType::tab),
      namedKey(KeyType::backspace),
      namedKey(KeyType::del),
      namedKey(KeyType::ins),
      namedKey(KeyType::left),
      namedKey(KeyType::right),
      namedKey(KeyType::home),
      namedKey(KeyType::end),
      namedKey(KeyType::up),
      namedKey(KeyType::ctrlLeft),
      namedKey(KeyType::ctrlRight),
      namedKey(KeyType::ctrlEnd),
      controlKey('A'),
      controlKey('R'),
      controlKey('J'),
      Key{KeyType::function, 3},
  };
  std::mt19937 random(99);
  for (int round = 0; round < 300; ++round) {
    FakePlatform platform;
    Console console(platform);
    if (round % 3 == 1) console.setDisplayMode(12);
    const int length = std::uniform_int_distribution<int>(0, 400)(random);
    for (int i = 0; i < length; ++i) platform.keys.push_back(keys[random() % std::size(keys)]);
    platform.keys.push_back(namedKey(KeyType::enter));
    // A line that is asked again needs another Enter, so spare ones follow the first.
    for (int i = 0; i < 40; ++i) platform.keys.push_back(namedKey(KeyType::enter));
    // Read after the mode switch, because the graphics screen has more rows than the text screen.
    const int lastRow = console.screen().rows();
    console.moveCursor(std::uniform_int_distribution<int>(1, lastRow)(random),
                       std::uniform_int_distribution<int>(1, 80)(random));
    try {
      const Text entered = console.readEntry(round % 2 ? "" : "? ");
      ASSERT_LE(entered.size(), 255u);
    } catch (const ProgramEnd&) {
      // Only the script running out ends it: every comma asked again.
    }
    const ScreenModel& screen = console.screen();
    ASSERT_GE(screen.cursorRow, 1);
    ASSERT_LE(screen.cursorRow, lastRow);
    ASSERT_GE(screen.cursorColumn, 1);
    // Column 81 is legal: the cursor waits there after a character in column 80.
    ASSERT_LE(screen.cursorColumn, 81);
  }
}

}  // namespace
}  // namespace tolvanek
