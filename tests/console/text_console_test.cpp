// Printing, line ends, scrolling, colours and cursor rules of the text console.

#include <gtest/gtest.h>

#include "console/console.h"
#include "support/fake_platform.h"
#include "support/screen_text.h"

namespace tolvanek {
namespace {

using testing::FakePlatform;
using testing::rowText;
using testing::textAt;

// Checks how the console changes its ScreenModel when it prints, ends lines, scrolls, sets colours
// and switches modes. Each test gets a new platform and console and a reference to the live
// screen, so it moves the cursor, prints and reads the cells back at once. Rejected arguments go
// through errorOf, which turns a thrown ConsoleError into its number. The members must stay in
// this order, as the console is built on the platform and the screen reference is taken from the
// console.
class TextConsoleTest : public ::testing::Test {
 protected:
  // Fills every row with its own letter so that scrolling shows which row went where.
  void fillRowsWithLetters() {
    // Row 1 gets A, row 24 X and row 25 Y. Ten characters stay far from column 80, so filling the
    // screen scrolls nothing.
    for (int row = 1; row <= kTextRows; ++row) {
      console.moveCursor(row, 1);
      console.putText(Text(10, static_cast<char>('A' + row - 1)));
    }
  }
  // Gives 0 when nothing is thrown. An exception of another type passes through and fails the
  // test.
  int errorOf(auto&& operation) {
    try {
      operation();
    } catch (const ConsoleError& error) {
      return error.number;
    }
    return 0;
  }

  FakePlatform platform;
  Console console{platform};
  ScreenModel& screen = console.screen();
};

TEST_F(TextConsoleTest, ClearScreenBlanksAllRowsInTheCurrentColoursAndHomesTheCursor) {
  console.setColors(1, 3);
  console.moveCursor(12, 40);
  console.clearScreen();
  for (int row = 1; row <= kTextRows; ++row) {
    ASSERT_TRUE(testing::allAttributes(screen, row, 1, 80, makeAttribute(1, 3))) << row;
    ASSERT_EQ(rowText(screen, row), "") << row;
  }
  EXPECT_EQ(screen.cursorRow, 1);
  EXPECT_EQ(screen.cursorColumn, 1);
}

TEST_F(TextConsoleTest, ColoursFollowThePcAttributeRules) {
  // The low four bits hold the foreground, the next three the background modulo 8, and the top bit
  // the blinking. For 17 on 12 this is 1, plus 4 shifted to 0x40, plus 0x80, which gives 0xC1.
  const struct {
    int foreground, background;
    std::uint8_t attribute;
  } cases[] = {
      {14, 9, 0x1E},  // background 9 shows as blue, like 14 on 1
      {14, 1, 0x1E},  {15, 1, 0x1F}, {0, 7, 0x70}, {31, 0, 0x8F},  // 16-31 blink
      {17, 12, 0xC1},                                              // blinking blue on red
  };
  for (const auto& c : cases) {
    console.setColors(c.foreground, c.background);
    console.moveCursor(1, 1);
    console.putText("x");
    EXPECT_EQ(screen.cell(1, 1).attribute, c.attribute) << c.foreground << " on " << c.background;
  }
}

TEST_F(TextConsoleTest, ForegroundAloneKeepsTheBackground) {
  console.setColors(0, 1);
  // With one argument only the foreground changes, so the blue set by the line before must still
  // be there.
  console.setColors(15);
  console.moveCursor(3, 3);
  console.putText("x");
  EXPECT_EQ(screen.cell(3, 3).attribute, makeAttribute(15, 1));
}

TEST_F(TextConsoleTest, OutOfRangeArgumentsAreIllegalFunctionCalls) {
  EXPECT_EQ(errorOf([&] { console.moveCursor(26, 1); }), 5);
  EXPECT_EQ(errorOf([&] { console.moveCursor(0, 1); }), 5);
  EXPECT_EQ(errorOf([&] { console.moveCursor(1, 81); }), 5);
  EXPECT_EQ(errorOf([&] { console.moveCursor(1, 0); }), 5);
  EXPECT_EQ(errorOf([&] { console.setColors(32, 1); }), 5);
  EXPECT_EQ(errorOf([&] { console.setColors(1, 16); }), 5);
  EXPECT_EQ(errorOf([&] { console.setColors(-1); }), 5);
  EXPECT_EQ(errorOf([&] { repeatChar(-1, 205); }), 5);
  EXPECT_EQ(errorOf([&] { leftPart("abc", -1); }), 5);
  EXPECT_EQ(errorOf([&] { console.setDisplayMode(7); }), 5);
  // The bottom right corner is the last legal position, so the limits tested above are exact.
  EXPECT_EQ(errorOf([&] { console.moveCursor(25, 80); }), 0);
}

TEST_F(TextConsoleTest, FullLineOnRowTwoEndsOnceWithNoEmptyRow) {
  console.moveCursor(2, 1);
  // The 80th character leaves the cursor at column 81 of row 2, and the line end then takes it to
  // row 3. Wrapping at once and then ending the line would leave it on row 4.
  console.putLine(Text(80, 'x'));
  EXPECT_EQ(screen.cursorRow, 3);
  EXPECT_EQ(screen.cursorColumn, 1);
}

TEST_F(TextConsoleTest, FullLineOnTheLastRowScrollsRowsOneToTwentyFour) {
  fillRowsWithLetters();
  console.setColors(15, 1);
  console.moveCursor(25, 1);
  // Row 25 keeps its text while the line end scrolls the 24 rows above it. The cursor goes to row
  // 24, which comes up blank in the current colours, not in those of the old rows.
  console.putLine(Text(80, '*'));
  EXPECT_EQ(textAt(screen, 1, 1, 1), "B");   // row 1 was lost
  EXPECT_EQ(textAt(screen, 23, 1, 1), "X");  // row 24 moved up
  EXPECT_EQ(rowText(screen, 24), "");
  EXPECT_TRUE(testing::allAttributes(screen, 24, 1, 80, makeAttribute(15, 1)));
  EXPECT_EQ(rowText(screen, 25), Text(80, '*'));  // the last row never scrolls
  EXPECT_EQ(screen.cursorRow, 24);
  EXPECT_EQ(screen.cursorColumn, 1);
}

TEST_F(TextConsoleTest, LineEndOnRowTwentyFourScrollsAndStays) {
  fillRowsWithLetters();
  console.moveCursor(24, 5);
  // The X row moves up to 23 and Y stays on row 25, which shows that only rows 1 to 24 took part.
  console.putLine("");
  EXPECT_EQ(textAt(screen, 23, 1, 1), "X");
  EXPECT_EQ(textAt(screen, 25, 1, 1), "Y");
  EXPECT_EQ(screen.cursorRow, 24);
}

TEST_F(TextConsoleTest, TextAfterColumnEightyGoesToTheNextRow) {
  console.moveCursor(5, 1);
  console.putText(Text(80, 'x'));
  // The move to the next row is put off until another character is printed.
  EXPECT_EQ(screen.cursorColumn, 81);
  console.putText("A");
  EXPECT_EQ(textAt(screen, 6, 1, 1), "A");
  EXPECT_EQ(screen.cursorRow, 6);
  EXPECT_EQ(screen.cursorColumn, 2);
}

TEST_F(TextConsoleTest, PastColumnEightyOnRowTwentyFourScrollsFirst) {
  fillRowsWithLetters();
  console.moveCursor(24, 1);
  console.putText(Text(80, 'x'));
  // Only this character triggers the delayed move. The row of x goes up to row 23 first, and then
  // A starts the new row 24.
  console.putText("A");
  EXPECT_EQ(textAt(screen, 23, 1, 2), "xx");
  EXPECT_EQ(rowText(screen, 24), "A");
}

TEST_F(TextConsoleTest, FitTestMovesATextThatDoesNotFitToTheNextRow) {
  console.moveCursor(7, 50);
  // From column 50 there are 31 cells left, so 41 characters do not fit and the whole text moves
  // down instead of being split.
  console.putText(Text(41, 'y'));
  EXPECT_EQ(rowText(screen, 7), "");
  EXPECT_EQ(rowText(screen, 8), Text(41, 'y'));
  // A text that just fits stays, and at column 1 even a long text prints where it is.
  console.moveCursor(10, 50);
  console.putText(Text(31, 'z'));
  EXPECT_EQ(textAt(screen, 10, 50, 31), Text(31, 'z'));
  console.moveCursor(12, 1);
  // Moving down would gain nothing at column 1, so the text is split into 80 characters and 10.
  console.putText(Text(90, 'w'));
  EXPECT_EQ(rowText(screen, 12), Text(80, 'w'));
  EXPECT_EQ(rowText(screen, 13), Text(10, 'w'));
}

TEST_F(TextConsoleTest, EmptyTextAtColumnEightyOnePrintsNothingAndDoesNotMove) {
  console.moveCursor(5, 1);
  console.putText(Text(80, 'x'));
  // An empty text must not carry out the move that is still waiting at column 81.
  console.putText("");
  EXPECT_EQ(screen.cursorRow, 5);
  EXPECT_EQ(screen.cursorColumn, 81);
}

TEST_F(TextConsoleTest, ClearedLastRowStillStaysOutOfTheScroll) {
  console.setColors(0, 3);
  console.clearScreen();
  console.moveCursor(25, 1);
  console.putText("bottom");
  console.moveCursor(25, 10);
  // Clearing the screen must not make row 25 part of the scrolled area, so this line end leaves
  // the text on it alone.
  console.putLine("");
  EXPECT_EQ(rowText(screen, 25), "bottom");
}

TEST_F(TextConsoleTest, TextOperations) {
  EXPECT_EQ(repeatChar(41, 205), Text(41, '\xCD'));
  EXPECT_EQ(repeatChar(0, 205), "");
  // Only the letters a to z change; the byte 0x82 is kept as it is.
  EXPECT_EQ(upperCase("m, 1x\x82z"), "M, 1X\x82Z");
  EXPECT_EQ(leftPart("", 1), "");
  EXPECT_NE(leftPart("", 1), "M");
  EXPECT_EQ(leftPart("menu", 1), "m");
  EXPECT_EQ(leftPart("ab", 5), "ab");
  EXPECT_EQ(leftPart("ab", 0), "");
  EXPECT_EQ(padded(2, "ab", 3), "  ab   ");
}

TEST_F(TextConsoleTest, BeepRingsOnceAndLeavesTheScreen) {
  console.moveCursor(4, 4);
  // A copy, because screen is a reference to the live screen and would always equal itself.
  const ScreenModel before = screen;
  console.beep();
  EXPECT_EQ(platform.bells, 1);
  EXPECT_EQ(screen.text, before.text);
  EXPECT_EQ(screen.cursorColumn, 4);
}

TEST_F(TextConsoleTest, TextModeWhenAlreadyShownChangesNothing) {
  console.setColors(2, 5);
  console.moveCursor(9, 9);
  console.putText("kept");
  // Asking for the mode already shown must not clear: the cursor stays at 13, just after the four
  // characters printed from column 9.
  console.setDisplayMode(0);
  EXPECT_EQ(textAt(screen, 9, 9, 4), "kept");
  EXPECT_EQ(screen.cursorColumn, 13);
  EXPECT_EQ(console.foreground(), 2);
}

TEST_F(TextConsoleTest, SwitchingScreensResetsTheCursorAndBlanksTheTextScreen) {
  console.moveCursor(9, 9);
  console.putText("gone");
  console.setDisplayMode(12);
  EXPECT_EQ(screen.mode, DisplayMode::graphics);
  EXPECT_EQ(console.foreground(), 15);
  EXPECT_EQ(screen.cursorRow, 1);
  // Row 30 would be error 5 on the text screen. Going back from there also shows that the cursor
  // is reset to a row the text screen has.
  console.moveCursor(30, 1);  // the graphics screen has 30 rows
  console.setDisplayMode(0);
  EXPECT_EQ(screen.mode, DisplayMode::text);
  EXPECT_EQ(rowText(screen, 9), "");
  EXPECT_EQ(screen.cursorRow, 1);
  EXPECT_EQ(screen.cursorColumn, 1);
}

}  // namespace
}  // namespace tolvanek
