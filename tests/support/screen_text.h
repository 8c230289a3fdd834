// Reading a ScreenModel in tests: the text of a row, a run of cells, their colours.
#pragma once

#include <string>

#include "console/screen_model.h"

namespace tolvanek::testing {

// The codes of `length` cells from (row, column) of the text screen, as a byte string.
inline std::string textAt(const ScreenModel& screen, int row, int column, int length) {
  std::string out;
  for (int c = column; c < column + length; ++c) {
    out += static_cast<char>(screen.cell(row, c).code);
  }
  return out;
}

// The whole text-screen row without trailing blanks.
inline std::string rowText(const ScreenModel& screen, int row) {
  std::string out = textAt(screen, row, 1, kColumns);
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

// True when every one of `length` cells from (row, column) has `attribute`.
inline bool allAttributes(const ScreenModel& screen, int row, int column, int length,
                          std::uint8_t attribute) {
  for (int c = column; c < column + length; ++c) {
    if (screen.cell(row, c).attribute != attribute) return false;
  }
  return true;
}

// The codes printed on the graphics screen's text grid (0 shown as a blank).
inline std::string graphicsTextAt(const ScreenModel& screen, int row, int column, int length) {
  std::string out;
  for (int c = column; c < column + length; ++c) {
    const auto code = screen.graphicsCode(row, c);
    out += static_cast<char>(code == 0 ? ' ' : code);
  }
  return out;
}

}  // namespace tolvanek::testing
