// An expected text screen built from the layout of a screen (blocks of colour, texts at their
// cells) and compared with the screen model cell by cell and colour by colour.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "console/screen_model.h"

namespace tolvanek::testing {

class ExpectedScreen {
 public:
  // Every cell a blank in `attribute`.
  explicit ExpectedScreen(std::uint8_t attribute) { cells_.fill(TextCell{' ', attribute}); }

  // A block of blank cells in one colour.
  ExpectedScreen& block(int top, int left, int bottom, int right, std::uint8_t attribute) {
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) at(row, column) = {' ', attribute};
    }
    return *this;
  }
  // A text from (row, column) in one colour.
  ExpectedScreen& text(int row, int column, const std::string& text, std::uint8_t attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      at(row, column + static_cast<int>(i)) = {static_cast<std::uint8_t>(text[i]), attribute};
    }
    return *this;
  }
  // One code in the colour the cell already has.
  ExpectedScreen& code(int row, int column, std::uint8_t code) {
    at(row, column).code = code;
    return *this;
  }

  ::testing::AssertionResult matches(const ScreenModel& screen) const {
    if (screen.mode != DisplayMode::text) return ::testing::AssertionFailure() << "not text";
    std::string differences;
    int count = 0;
    for (int row = 1; row <= kTextRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        const TextCell& want = cells_[(row - 1) * kColumns + column - 1];
        const TextCell& got = screen.cell(row, column);
        if (want == got) continue;
        if (++count <= 12) {
          char line[96];
          std::snprintf(line, sizeof line, "\n  (%d, %d): want %d/%02x, got %d/%02x", row, column,
                        want.code, want.attribute, got.code, got.attribute);
          differences += line;
        }
      }
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " cells differ:" << differences;
  }

 private:
  TextCell& at(int row, int column) { return cells_[(row - 1) * kColumns + column - 1]; }
  std::array<TextCell, kColumns * kTextRows> cells_;
};

}  // namespace tolvanek::testing
