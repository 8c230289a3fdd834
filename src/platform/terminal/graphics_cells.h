// The graphics screen as character cells, for terminals that cannot show pictures: each cell
// that holds printed text shows that character in its colour, every other cell shows its part
// of the drawing as a Unicode block symbol.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "console/screen_model.h"

namespace tolvanek {

struct GraphicsCell {
  char32_t character = U' ';
  std::uint8_t foreground = 0;  // colour numbers 0-15
  std::uint8_t background = 0;
  friend bool operator==(const GraphicsCell&, const GraphicsCell&) = default;
};

// The 80 x 30 cells of the graphics screen, row 1 first.
std::vector<GraphicsCell> graphicsCells(const ScreenModel& screen);

// The colour the character printed in cell (row, column) still shows in, when its pixels are
// exactly that character's glyph on black; nothing when no character was printed there or
// the drawing has covered it since.
std::optional<std::uint8_t> printedColourOf(const ScreenModel& screen, int row, int column);

}  // namespace tolvanek
