// Printing, colours, cursor, scrolling and display modes of the emulated console.

#include <algorithm>

#include "console/console.h"
#include "console/glyphs.h"
#include "console/program_end.h"

namespace tolvanek {

// Text blanks take the current colours, so the background fills the whole screen; graphics pixels
// become 0 whatever the colours are. Colours and cursor shape stay as they were.
void Console::clearScreen() {
  if (screen_.mode == DisplayMode::text) {
    const TextCell blank{' ', makeAttribute(foreground_, background_)};
    screen_.text.fill(blank);
  } else {
    std::fill(screen_.pixels.begin(), screen_.pixels.end(), std::uint8_t{0});
    screen_.graphicsText.fill(0);
  }
  screen_.cursorRow = 1;
  screen_.cursorColumn = 1;
}

// Both values are checked before either is stored, so error 5 leaves the old colours. A background
// of 8 to 15 is accepted, but makeAttribute keeps its low three bits: 9 shows as 1. A foreground
// from 16 on sets the blink bit: 31 over background 0 gives attribute 0x8F.
void Console::setColors(int foreground, int background, Where where) {
  if (screen_.mode == DisplayMode::graphics || foreground < 0 || foreground > 31 ||
      background < 0 || background > 15) {
    raiseError(5, where);
  }
  foreground_ = foreground;
  background_ = background;
}

void Console::setColors(int foreground, Where where) {
  const int highest = screen_.mode == DisplayMode::graphics ? 15 : 31;
  if (foreground < 0 || foreground > highest) raiseError(5, where);
  foreground_ = foreground;
}

void Console::moveCursor(int row, int column, Where where) {
  if (row < 1 || row > screen_.rows() || column < 1 || column > kColumns) raiseError(5, where);
  screen_.cursorRow = row;
  screen_.cursorColumn = column;
}

// A text too long for the rest of the row starts on a new one, unless the cursor is already in
// column 1. From column 75 six characters fit; a seventh sends the whole text down. Texts longer
// than 80 are still broken by writeChar.
void Console::putText(const Text& text) {
  const int freeSpace = kColumns + 1 - screen_.cursorColumn;
  if (static_cast<int>(text.size()) > freeSpace && screen_.cursorColumn != 1) endLine();
  for (std::size_t i = 0; i < text.size(); ++i) writeChar(codeAt(text, i));
}

void Console::putLine(const Text& text) {
  putText(text);
  endLine();
}

void Console::beep() {
  platform_.ring();
}

void Console::setDisplayMode(int mode, Where where) {
  if (mode == 0) {
    // Mode 0 on the text screen keeps contents, colours and cursor, while mode 12 clears the
    // graphics screen even when it is already shown.
    if (screen_.mode == DisplayMode::text) return;
    screen_.mode = DisplayMode::text;
    foreground_ = 7;
    background_ = 0;
    screen_.text.fill(TextCell{' ', makeAttribute(foreground_, background_)});
  } else if (mode == 12) {
    screen_.mode = DisplayMode::graphics;
    foreground_ = 15;
    background_ = 0;
    std::fill(screen_.pixels.begin(), screen_.pixels.end(), std::uint8_t{0});
    screen_.graphicsText.fill(0);
  } else {
    raiseError(5, where);
  }
  screen_.cursorRow = 1;
  screen_.cursorColumn = 1;
  screen_.cursorShape = CursorShape::hidden;
}

void Console::putCell(int row, int column, std::uint8_t code) {
  if (row < 1 || row > screen_.rows()) return;  // scrolled off the top
  if (screen_.mode == DisplayMode::text) {
    screen_.cell(row, column) = TextCell{code, makeAttribute(foreground_, background_)};
  } else {
    paintGraphicsCell(row, column, code);
  }
}

// The wrap waits for the next character: after column 80 the cursor rests at 81, so filling the
// last row does not scroll yet, and putLine after a full row moves down once, not twice.
void Console::writeChar(std::uint8_t code) {
  if (screen_.cursorColumn > kColumns) endLine();
  putCell(screen_.cursorRow, screen_.cursorColumn, code);
  ++screen_.cursorColumn;
}

void Console::endLine() {
  screen_.cursorColumn = 1;
  // From the last row the cursor goes to the row scrollBottom gives, so the next test holds and it
  // stays there, on the row scrollUp blanks.
  if (screen_.cursorRow == screen_.rows()) screen_.cursorRow = scrollBottom();
  if (screen_.cursorRow == scrollBottom()) {
    scrollUp();
  } else {
    ++screen_.cursorRow;
  }
}

void Console::paintGraphicsCell(int row, int column, std::uint8_t code) {
  const Glyph& glyph = kGlyphs[code];
  const auto ink = static_cast<std::uint8_t>(foreground_ & 0x0F);
  const int left = (column - 1) * kCellWidth;
  const int top = (row - 1) * kCellHeight;
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      const bool set = glyphInk(glyph, x, y);
      // Unset pixels are written as 0 too, which erases the character printed there before.
      screen_.pixel(left + x, top + y) = set ? ink : std::uint8_t{0};
    }
  }
  screen_.graphicsCode(row, column) = code;
}

void Console::scrollUp() {
  ++scrollCount_;
  const int bottom = scrollBottom();
  if (screen_.mode == DisplayMode::text) {
    auto rowStart = [&](int row) { return screen_.text.begin() + (row - 1) * kColumns; };
    // A forward copy suits these overlapping ranges because the destination starts before the
    // source. Rows below the bottom one stay put.
    std::copy(rowStart(2), rowStart(bottom + 1), rowStart(1));
    std::fill(rowStart(bottom), rowStart(bottom + 1),
              TextCell{' ', makeAttribute(foreground_, background_)});
  } else {
    auto pixelRow = [&](int row) {
      return screen_.pixels.begin() + (row - 1) * kCellHeight * kGraphicsWidth;
    };
    std::copy(pixelRow(2), pixelRow(bottom + 1), pixelRow(1));
    std::fill(pixelRow(bottom), pixelRow(bottom + 1), std::uint8_t{0});
    auto codeRow = [&](int row) { return screen_.graphicsText.begin() + (row - 1) * kColumns; };
    std::copy(codeRow(2), codeRow(bottom + 1), codeRow(1));
    std::fill(codeRow(bottom), codeRow(bottom + 1), std::uint8_t{0});
  }
}

}  // namespace tolvanek
