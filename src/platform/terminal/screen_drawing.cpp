/*
 * Composes the whole screen in curses' stdscr on each draw, lets doupdate send the differences,
 * and then writes what curses cannot express, cursor shapes and pictures, straight to the
 * terminal. That order matters: the picture has to land on cells that curses has already blanked,
 * and the cursor must afterwards return to where curses believes it is. The draw call picks
 * between the notice, text cells, graphics cells and a picture. The remembered pixels, position,
 * rows and cell size of the last picture decide whether the next one is skipped, patched or sent
 * whole.
 */
#include "platform/terminal/screen_drawing.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "console/code_page_437.h"
#include "platform/terminal/curses_api.h"
#include "platform/terminal/row_fitting.h"

namespace tolvanek {
namespace {

// The PC's colour order (blue 1, red 4, cyan 3, brown 6) in the terminal's ANSI order.
constexpr short kAnsiOf[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                              COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// tigetstr returns a null pointer for a capability the terminal lacks and (char*)-1 for a name
// that is not a string capability, so both have to be ruled out before the result is used.
bool haveCapability(const char* string) {
  return string != nullptr && string != reinterpret_cast<const char*>(-1);
}

void putCell(int y, int x, char32_t character, unsigned attributes, short pair) {
  const wchar_t text[2] = {static_cast<wchar_t>(character), L'\0'};
  cchar_t cell;
  setcchar(&cell, text, static_cast<attr_t>(attributes), pair, nullptr);
  mvwadd_wch(stdscr, y, x, &cell);  // the terminal's bottom-right cell reports ERR: harmless
}

// write may accept just part of a long picture, so the loop goes on from the first unsent byte,
// and a call interrupted by a signal is repeated.
void writeAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // the terminal has gone; the key wait will notice
    done += static_cast<std::size_t>(written);
  }
}

// Row and column count from 0, as in curses. The result is empty when the terminal has no such
// capability, so appending it then adds nothing.
std::string cursorAddress(int y, int x) {
  char* format = tigetstr("cup");
  if (!haveCapability(format)) return {};
  const char* moved = tiparm(format, y, x);
  return moved ? moved : "";
}

// Breaks a text into lines of at most `width` characters at blanks.
std::vector<std::string> wrapped(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    // The 1 is the blank that would join the word to the line. A word longer than the width stays
    // whole on its own line; drawNotice cuts it when drawing.
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

// COLORS and COLOR_PAIRS are set by start_color, so this object, and the ScreenDrawing that holds
// one, must be constructed after curses has started its colours.
ColourPairs::ColourPairs() {
  colour_ = has_colors();
  bright_ = colour_ && COLORS >= 16;
}

void ColourPairs::styleOf(int foreground, int background, unsigned& attributes, short& pair) {
  attributes = A_NORMAL;
  pair = 0;
  if (!colour_) {
    // Black and white: the screen's own paper and the black of shadows in normal video, and
    // whatever stands out from the paper (panels, entry fields, bars) in reverse video;
    // bright as bold.
    if (foreground >= 8) attributes |= A_BOLD;
    // With paper 1, a cell on background 7 is reversed, while cells on 1 or 0 stay normal. Black
    // is exempt whatever the paper, so the surround and the blank area look the same before and
    // after setPaper.
    if (background != paper_ && background != 0) attributes |= A_REVERSE;
    return;
  }
  // Colour 12 has low bits 4, which map to COLOR_RED (1). With 16 colours the 8 is put back,
  // giving 9; otherwise the ink stays 1 and bold stands for the brightness. A bright background
  // without 16 colours falls back to its dark form.
  short ink = kAnsiOf[foreground & 7];
  short paper = kAnsiOf[background & 7];
  if (bright_) {
    ink = static_cast<short>(ink | (foreground & 8));
    paper = static_cast<short>(paper | (background & 8));
  } else if (foreground >= 8) {
    attributes |= A_BOLD;
  }
  // Ink and paper are each below 16, so the index stays within the 256 entries: ink 9 on paper 4
  // is entry 148. Zero marks a pair not yet made, which works because nextPair_ starts at 1 and
  // pair 0 belongs to curses. When pairs run out or init_pair fails, the entry stays 0 and the
  // cell is shown in the default pair.
  short& made = pairs_[static_cast<std::size_t>(ink * 16 + paper)];
  if (made == 0 && nextPair_ < COLOR_PAIRS) {
    if (init_pair(static_cast<short>(nextPair_), ink, paper) == OK) {
      made = static_cast<short>(nextPair_++);
    }
  }
  pair = made;
}

ScreenDrawing::ScreenDrawing(ImageProtocol protocol) : protocol_(protocol) {}

void ScreenDrawing::draw(const ScreenModel& screen, bool repaint) {
  int height = 0;
  int width = 0;
  getmaxyx(stdscr, height, width);
  // Height 24 does not guarantee that all rows fit: a 30-row graphics screen with fewer than 6
  // blank rows to drop is still cut by fitRows, and then gets the missing-rows line.
  showsNotice_ = height < kMinimumRows || width < kColumns;
  const ShownRows shown = fitRows(screen, height);
  const int rows = static_cast<int>(shown.rows.size());
  // Centres the rows together with the missing-rows line, if there is one. 25 rows in a height of
  // 40 start at 7, and the odd spare row falls below.
  const int top = (height - rows - (shown.missing > 0 ? 1 : 0)) / 2;
  const int left = (width - kColumns) / 2;
  // A picture that reaches the terminal's last row leaves the cursor below it, which scrolls
  // the whole terminal up a row. Then the last row is shown as cells instead.
  std::vector<int> pictureRows = shown.rows;
  if (top + rows >= height) pictureRows.pop_back();
  // imageFits comes last so that the terminal is asked for its size only when a picture is
  // otherwise wanted.
  const bool picture = !showsNotice_ && screen.mode == DisplayMode::graphics &&
                       protocol_ != ImageProtocol::none && !pictureRows.empty() && imageFits();
  if (!imagePixels_.empty() && !picture) {
    // A picture lies over the cells; only clearing the terminal takes it away.
    if (protocol_ == ImageProtocol::kitty) writeAll("\x1b_Ga=d\x1b\\");
    // Empty pixels mean that no picture is on the screen, so a later picture is sent whole rather
    // than compared with one that has been cleared.
    imagePixels_.clear();
    repaint = true;
  }
  // On curscr this makes the next refresh clear the terminal and send everything again. That wipes
  // a picture too, which is why repaint is also handed to sendImage.
  if (repaint) clearok(curscr, TRUE);
  // werase only blanks the window in memory. wclear would also force a full repaint on each draw.
  werase(stdscr);
  if (showsNotice_) {
    drawNotice(height, width);
    hideCursor();
  } else {
    drawSurround(top, left, rows, height, width);
    if (screen.mode == DisplayMode::text) {
      drawTextScreen(screen, top, left, shown.rows);
    } else {
      // Counts the rows at the top that lie under the picture, which drawGraphicsCells skips; 0
      // makes it draw all the shown rows.
      const std::size_t asCells = picture ? pictureRows.size() : 0;
      if (picture) drawBlankArea(top, left, static_cast<int>(asCells));
      drawGraphicsCells(screen, top, left, shown.rows, asCells);
    }
    if (shown.missing > 0) drawMissingRowsLine(top + rows, width, shown.missing);
    // Must follow the other drawing, since each cell written moves the window's cursor, and
    // doupdate leaves the terminal's cursor where the window's is.
    placeCursor(screen, top, left, shown.rows);
  }
  wnoutrefresh(stdscr);
  doupdate();
  if (!shapeToSend_.empty()) writeAll(shapeToSend_);
  shapeToSend_.clear();
  if (picture) sendImage(screen, top, left, pictureRows, repaint);
}

void ScreenDrawing::forgetCursor() {
  cursorShown_ = false;
  cursorShape_ = CursorShape::hidden;
}

void ScreenDrawing::drawNotice(int height, int width) {
  const std::string needed =
      "tolvanek needs a terminal of at least 80 x " + std::to_string(kMinimumRows) + " characters.";
  const std::string has = "This one has " + std::to_string(width) + " x " + std::to_string(height) +
                          ": please make it larger.";
  std::vector<std::string> lines = wrapped(needed, width);
  const std::vector<std::string> second = wrapped(has, width);
  const std::vector<std::string> third = wrapped("Ctrl+C ends the program.", width);
  lines.push_back("");
  lines.insert(lines.end(), second.begin(), second.end());
  lines.push_back("");
  lines.insert(lines.end(), third.begin(), third.end());
  const int first = std::max(0, (height - static_cast<int>(lines.size())) / 2);
  // On a very low terminal the lines past the bottom are left out, so the wrapped size message
  // comes before the hint about ending the program.
  for (std::size_t i = 0; i < lines.size() && first + static_cast<int>(i) < height; ++i) {
    const std::string line = lines[i].substr(0, static_cast<std::size_t>(width));
    const int column = std::max(0, (width - static_cast<int>(line.size())) / 2);
    mvwaddnstr(stdscr, first + static_cast<int>(i), column, line.c_str(),
               static_cast<int>(line.size()));
  }
}

void ScreenDrawing::drawMissingRowsLine(int y, int width, int missing) {
  const std::string line = missingRowsLine(missing).substr(0, static_cast<std::size_t>(width));
  mvwaddnstr(stdscr, y, 0, line.c_str(), static_cast<int>(line.size()));
}

void ScreenDrawing::drawTextScreen(const ScreenModel& screen, int top, int left,
                                   const std::vector<int>& rows) {
  std::array<int, 8> papers{};
  // The paper is the most frequent background of the whole screen, rows left out included, so it
  // does not shift with the terminal's height. On a tie the lowest colour number wins. It has to
  // be set before the first styleOf below, which compares against it.
  for (const TextCell& cell : screen.text) ++papers[backgroundOf(cell.attribute)];
  colours_.setPaper(
      static_cast<int>(std::max_element(papers.begin(), papers.end()) - papers.begin()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (int column = 1; column <= kColumns; ++column) {
      const TextCell& cell = screen.cell(rows[i], column);
      unsigned attributes = 0;
      short pair = 0;
      colours_.styleOf(foregroundOf(cell.attribute), backgroundOf(cell.attribute), attributes,
                       pair);
      if (blinksOf(cell.attribute)) attributes |= A_BLINK;
      putCell(top + static_cast<int>(i), left + column - 1, unicodeOf(cell.code), attributes, pair);
    }
  }
}

void ScreenDrawing::drawGraphicsCells(const ScreenModel& screen, int top, int left,
                                      const std::vector<int>& rows, std::size_t skipped) {
  // With all rows under the picture, the conversion of pixels to characters is saved as well.
  if (skipped >= rows.size()) return;
  cells_.update(screen);
  std::array<int, 16> papers{};
  for (int row = 1; row <= kGraphicsRows; ++row) {
    for (int column = 1; column <= kColumns; ++column)
      ++papers[cells_.at(row, column).background & 15];
  }
  colours_.setPaper(
      static_cast<int>(std::max_element(papers.begin(), papers.end()) - papers.begin()));
  for (std::size_t i = skipped; i < rows.size(); ++i) {
    for (int column = 1; column <= kColumns; ++column) {
      const GraphicsCell& cell = cells_.at(rows[i], column);
      unsigned attributes = 0;
      short pair = 0;
      colours_.styleOf(cell.foreground, cell.background, attributes, pair);
      // The index i counts from the first shown row, not from the first one drawn, so the cells
      // land directly below the picture.
      putCell(top + static_cast<int>(i), left + column - 1, cell.character, attributes, pair);
    }
  }
}

// Keeps the cells under a picture the same from draw to draw. curses then finds no change there
// and writes nothing over the picture.
void ScreenDrawing::drawBlankArea(int top, int left, int rows) {
  unsigned attributes = 0;
  short pair = 0;
  colours_.styleOf(0, 0, attributes, pair);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      putCell(top + row, left + column, U' ', attributes, pair);
    }
  }
}

void ScreenDrawing::drawSurround(int top, int left, int rows, int height, int width) {
  unsigned attributes = 0;
  short pair = 0;
  colours_.styleOf(0, 0, attributes, pair);
  for (int y = 0; y < height; ++y) {
    const bool beside = y >= top && y < top + rows;
    for (int x = 0; x < width; ++x) {
      if (beside && x >= left && x < left + kColumns) {
        // Jumps over the screen's own columns, which are drawn separately. With left at 10, x
        // becomes 89 and the loop's increment goes on at 90.
        x = left + kColumns - 1;
        continue;
      }
      putCell(y, x, U' ', attributes, pair);
    }
  }
}

void ScreenDrawing::hideCursor() {
  if (cursorShown_) curs_set(0);
  cursorShown_ = false;
}

void ScreenDrawing::placeCursor(const ScreenModel& screen, int top, int left,
                                const std::vector<int>& rows) {
  // The cursor's row is looked up in the shown rows because dropped rows shift the ones below
  // them: with row 3 left out, row 5 stands at index 3.
  const auto shownAt = std::find(rows.begin(), rows.end(), screen.cursorRow);
  if (screen.cursorShape == CursorShape::hidden || shownAt == rows.end()) {
    hideCursor();
    return;
  }
  // Column 81 (past the last column) shows on column 80.
  const int column = std::min(screen.cursorColumn, kColumns);
  wmove(stdscr, top + static_cast<int>(shownAt - rows.begin()), left + column - 1);
  // The position above is set on each draw, but visibility and shape only when they change.
  if (cursorShown_ && cursorShape_ == screen.cursorShape) return;
  char* setShape = tigetstr("Ss");
  const bool insert = screen.cursorShape == CursorShape::halfBlock;
  if (haveCapability(setShape)) {
    curs_set(1);
    // Blinking underline normally, a blinking block in insert mode: a PC cursor blinks.
    // Sent after curses has written the screen, straight to the terminal.
    const char* shape = tiparm(setShape, insert ? 1 : 3);
    if (shape) shapeToSend_ = shape;
  } else if (curs_set(insert ? 2 : 1) == ERR) {
    curs_set(1);
  }
  cursorShown_ = true;
  cursorShape_ = screen.cursorShape;
}

// Terminals that do not report their size in pixels leave those fields at 0 and so get character
// cells. At least one pixel per column and row also keeps the cell sizes that sendImage divides
// out from being 0.
bool ScreenDrawing::imageFits() const {
  winsize size{};
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
         size.ws_xpixel >= size.ws_col && size.ws_ypixel >= size.ws_row;
}

void ScreenDrawing::sendImage(const ScreenModel& screen, int top, int left,
                              const std::vector<int>& rows, bool repaint) {
  winsize size{};
  ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
  const int cellWidth = size.ws_xpixel / size.ws_col;
  const int cellHeight = size.ws_ypixel / size.ws_row;
  // Only the pixels of the rows in the picture count: typing on a last row shown as cells
  // does not send the picture again.
  std::vector<std::uint8_t> pixels;
  for (const int row : rows) {
    const auto band = screen.pixels.begin() + (row - 1) * kCellHeight * kGraphicsWidth;
    pixels.insert(pixels.end(), band, band + kCellHeight * kGraphicsWidth);
  }
  // Equal rows also mean equally long pixel buffers, so changedCells compares like with like.
  const bool samePlace = !repaint && !imagePixels_.empty() && imageTop_ == top &&
                         imageLeft_ == left && imageRows_ == rows && cellWidth_ == cellWidth &&
                         cellHeight_ == cellHeight;
  if (samePlace && pixels == imagePixels_) return;
  std::string bytes;
  if (samePlace && protocol_ == ImageProtocol::sixel) {
    // Only the cells that changed, as a small picture over the one on the screen.
    const CellBlock changed = changedCells(imagePixels_, pixels);
    // firstRow is an offset into the rows of the picture, not a screen row number: offset 2 with 3
    // rows takes entries 2 to 4, whatever rows were dropped before them. firstColumn counts from
    // 1, hence the - 1 in the address.
    const std::vector<int> changedRows(
        rows.begin() + static_cast<std::ptrdiff_t>(changed.firstRow),
        rows.begin() + static_cast<std::ptrdiff_t>(changed.firstRow + changed.rows));
    bytes +=
        cursorAddress(top + static_cast<int>(changed.firstRow), left + changed.firstColumn - 1);
    bytes += encodeGraphicsCells(screen, protocol_, changedRows, changed.firstColumn,
                                 changed.columns, cellWidth, cellHeight);
  } else {
    if (protocol_ == ImageProtocol::kitty) bytes += "\x1b_Ga=d\x1b\\";  // the old picture goes
    bytes += cursorAddress(top, left);
    bytes += encodeGraphicsImage(screen, protocol_, kColumns, rows, cellWidth, cellHeight);
  }
  // Back to where curses left the cursor, which it still believes is there.
  bytes += cursorAddress(getcury(stdscr), getcurx(stdscr));
  writeAll(bytes);
  imagePixels_ = std::move(pixels);
  imageTop_ = top;
  imageLeft_ = left;
  imageRows_ = rows;
  cellWidth_ = cellWidth;
  cellHeight_ = cellHeight;
}

}  // namespace tolvanek
