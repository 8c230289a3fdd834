// Fitting a screen into a terminal with fewer rows: which rows are left out, and what is shown
// when leaving out blank rows is not enough.

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "platform/terminal/row_fitting.h"

namespace tolvanek {
namespace {

std::vector<int> rowsFrom(int first, int last) {
  std::vector<int> rows(static_cast<std::size_t>(last - first + 1));
  std::iota(rows.begin(), rows.end(), first);
  return rows;
}

std::vector<int> without(std::vector<int> rows, std::initializer_list<int> leftOut) {
  for (const int row : leftOut) std::erase(rows, row);
  return rows;
}

// A text screen with something written on every row but `blankRows`, on a blue paper.
ScreenModel textScreen(std::initializer_list<int> blankRows, int cursorRow) {
  ScreenModel screen;
  for (TextCell& cell : screen.text) cell = {' ', makeAttribute(15, 1)};
  for (int row = 1; row <= kTextRows; ++row) {
    if (std::find(blankRows.begin(), blankRows.end(), row) == blankRows.end()) {
      screen.cell(row, 40).code = 'x';
    }
  }
  screen.cursorRow = cursorRow;
  return screen;
}

TEST(RowFitting, ATallEnoughTerminalShowsEveryRow) {
  const ScreenModel screen = textScreen({2, 3}, 25);
  EXPECT_EQ(fitRows(screen, 25).rows, rowsFrom(1, 25));
  EXPECT_EQ(fitRows(screen, 40).missing, 0);
}

TEST(RowFitting, BlankRowsFarthestFromTheCursorAreLeftOutFirst) {
  const ScreenModel screen = textScreen({2, 3, 20, 24}, 25);
  EXPECT_EQ(fitRows(screen, 24).rows, without(rowsFrom(1, 25), {2}));
  EXPECT_EQ(fitRows(screen, 22).rows, without(rowsFrom(1, 25), {2, 3, 20}));
  EXPECT_EQ(fitRows(screen, 22).missing, 0);
}

TEST(RowFitting, OfTwoBlankRowsAsFarFromTheCursorTheLowerGoes) {
  const ScreenModel screen = textScreen({3, 23}, 13);
  EXPECT_EQ(fitRows(screen, 24).rows, without(rowsFrom(1, 25), {23}));
}

TEST(RowFitting, TheCursorsRowStaysThoughBlank) {
  const ScreenModel screen = textScreen({1, 13}, 13);
  EXPECT_EQ(fitRows(screen, 24).rows, without(rowsFrom(1, 25), {1}));
}

// A row of blanks in two colours (the edge of a panel, a shadow) is not blank.
TEST(RowFitting, BlanksOnTwoBackgroundsAreNoBlankRow) {
  ScreenModel screen = textScreen({2, 5}, 25);
  screen.cell(2, 60).attribute = makeAttribute(0, 0);
  EXPECT_EQ(fitRows(screen, 24).rows, without(rowsFrom(1, 25), {5}));
  EXPECT_FALSE(rowIsBlank(screen, 2));
}

TEST(RowFitting, WithoutEnoughBlankRowsTheRowsUpToTheCursorShowAndTheOthersAreCounted) {
  const ScreenModel screen = textScreen({4}, 20);
  const ShownRows shown = fitRows(screen, 10);  // 24 rows of text for 9 rows and the note
  EXPECT_EQ(shown.rows, rowsFrom(12, 20));
  EXPECT_EQ(shown.missing, 15);
  EXPECT_EQ(missingRowsLine(15),
            "tolvanek: 15 rows of the screen not shown; make the terminal taller to see them all");
}

TEST(RowFitting, ACursorNearTheTopShowsTheTopRows) {
  const ScreenModel screen = textScreen({}, 2);
  const ShownRows shown = fitRows(screen, 10);
  EXPECT_EQ(shown.rows, rowsFrom(1, 9));
  EXPECT_EQ(shown.missing, 16);
}

// The graphics screen's 16-pixel bands: one crossed only by upright lines (the frame's sides,
// a wire going down) only grows shorter when left out; a band with a line across or printed
// text on it is not blank.
TEST(RowFitting, AGraphicsBandIsBlankWhenItsPixelRowsAreAlike) {
  ScreenModel screen;
  screen.mode = DisplayMode::graphics;
  std::fill(screen.pixels.begin(), screen.pixels.end(), 1);
  for (int y = 0; y < kGraphicsHeight; ++y) {
    screen.pixel(0, y) = 15;
    screen.pixel(639, y) = 15;
    screen.pixel(300, y) = 15;
  }
  for (int x = 0; x < kGraphicsWidth; ++x) screen.pixel(x, 4 * 16 + 7) = 15;  // across row 5
  screen.pixel(100, 8 * 16 + 3) = 14;                                         // a dot in row 9
  screen.cursorRow = 30;
  EXPECT_TRUE(rowIsBlank(screen, 1));
  EXPECT_FALSE(rowIsBlank(screen, 5));
  EXPECT_FALSE(rowIsBlank(screen, 9));
  EXPECT_EQ(fitRows(screen, 24).rows, without(rowsFrom(1, 30), {1, 2, 3, 4, 6, 7}));
}

}  // namespace
}  // namespace tolvanek
