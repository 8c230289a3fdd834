/*
 * Picks the rows of a screen that a terminal of a given height can hold. fitRows lists the
 * screen's rows, notes the blank ones apart from the cursor's, and drops just as many of those as
 * the height demands. If that is not enough, it keeps one run of the remaining rows that contains
 * the cursor and counts what it cut. The blank test depends on the display mode: character cells
 * in text mode, pixels otherwise.
 */
#include "platform/terminal/row_fitting.h"

#include <algorithm>
#include <cstdlib>

namespace tolvanek {
namespace {

// In code page 437 the codes 0, 32 and 255 all draw an empty cell.
bool isBlankCode(std::uint8_t code) {
  return code == ' ' || code == 0 || code == 255;
}

bool textRowIsBlank(const ScreenModel& screen, int row) {
  // Column 1 sets the background that the rest of the row must match. The foreground is not
  // compared, because a blank character does not show it.
  const int paper = backgroundOf(screen.cell(row, 1).attribute);
  for (int column = 1; column <= kColumns; ++column) {
    const TextCell& cell = screen.cell(row, column);
    if (!isBlankCode(cell.code) || backgroundOf(cell.attribute) != paper) return false;
  }
  return true;
}

bool graphicsBandIsBlank(const ScreenModel& screen, int row) {
  const auto first = screen.pixels.begin() + (row - 1) * kCellHeight * kGraphicsWidth;
  for (int y = 1; y < kCellHeight; ++y) {
    if (!std::equal(first, first + kGraphicsWidth, first + y * kGraphicsWidth)) return false;
  }
  return true;
}

}  // namespace

bool rowIsBlank(const ScreenModel& screen, int row) {
  return screen.mode == DisplayMode::text ? textRowIsBlank(screen, row)
                                          : graphicsBandIsBlank(screen, row);
}

ShownRows fitRows(const ScreenModel& screen, int height) {
  const int rows = screen.rows();
  const int cursorRow = std::clamp(screen.cursorRow, 1, rows);
  ShownRows shown;
  std::vector<int> blank;
  for (int row = 1; row <= rows; ++row) {
    shown.rows.push_back(row);
    if (row != cursorRow && rowIsBlank(screen, row)) blank.push_back(row);
  }
  if (height >= rows) return shown;
  // Farthest from the cursor first; of two as far, the lower one.
  std::stable_sort(blank.begin(), blank.end(), [&](int a, int b) {
    // With the cursor on row 10, rows 5 and 15 are both 5 away, and 15 goes first.
    const int da = std::abs(a - cursorRow);
    const int db = std::abs(b - cursorRow);
    return da != db ? da > db : a > b;
  });
  // The early return above makes rows - height positive, so the cast cannot wrap. A 25-row screen
  // at height 24 loses one blank row, however many it has.
  const std::size_t dropped = std::min(blank.size(), static_cast<std::size_t>(rows - height));
  blank.resize(dropped);
  std::erase_if(shown.rows,
                [&](int row) { return std::find(blank.begin(), blank.end(), row) != blank.end(); });
  if (static_cast<int>(shown.rows.size()) <= height) return shown;
  // Still too many: the rows that end at the cursor (what was written last lies there and
  // above), and one row for the line about the others.
  const int room = std::max(height - 1, 1);
  const int count = static_cast<int>(shown.rows.size());
  const int cursorIndex = static_cast<int>(
      std::find(shown.rows.begin(), shown.rows.end(), cursorRow) - shown.rows.begin());
  // With 25 filled rows, height 20 and the cursor on row 25, room is 19 and cursorIndex 24, so
  // start is 6: rows 7 to 25 stay and 6 are missing. A cursor near the top gives a negative start,
  // which the clamp raises to 0.
  const int start = std::clamp(cursorIndex - (room - 1), 0, count - room);
  shown.missing = count - room;
  shown.rows = std::vector<int>(shown.rows.begin() + start, shown.rows.begin() + start + room);
  return shown;
}

std::string missingRowsLine(int missing) {
  return "tolvanek: " + std::to_string(missing) + (missing == 1 ? " row" : " rows") +
         " of the screen not shown; make the terminal taller to see them all";
}

}  // namespace tolvanek
