// The graphics screen as character cells, for terminals that cannot show pictures: each cell
// that holds printed text shows that character in its colour; every other cell shows its part
// of the drawing as a line-drawing character: wires as box-drawing lines that join from cell
// to cell (and a wire crossing another without a junction as the whole one going on and the
// broken one stopping short of it on both sides), resistors as zigzags, capacitors as two
// plates with a gap, grounds as `─┴─` over `─`, junctions as dots, with only the characters
// that every terminal font, the Linux console's included, has.
#pragma once

#include <array>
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

// A ground: a lead ending on the middle of a bar, with two more bars under it, each shorter
// and as far below the one before. Wherever it falls on the cells it shows the same way: the
// top bar as `─┴─` where the lead meets it, the shorter bars as one `─` under the lead, the
// rest of the cells it covers (rows `row` and `row` + 1, columns `firstColumn` to
// `lastColumn`) as paper.
struct GroundFigure {
  int row = 0;
  int leadColumn = 0;
  int firstColumn = 0;
  int lastColumn = 0;
  std::uint8_t ink = 0;
  std::uint8_t paper = 0;
  friend bool operator==(const GroundFigure&, const GroundFigure&) = default;
};

// The grounds drawn on the graphics screen, top to bottom.
std::vector<GroundFigure> groundFigures(const ScreenModel& screen);

// The cell (row, column) of the graphics screen, row 1 and column 1 first. It depends on the
// cell's 8 x 16 pixels, the character printed there, the pixels just outside its edges
// (whether a line goes on into the next cell), and whether the next cell holds capacitor
// plates; in a ground, on the ground as a whole.
GraphicsCell graphicsCellAt(const ScreenModel& screen, int row, int column);

// The 80 x 30 cells of the graphics screen, row 1 first.
std::vector<GraphicsCell> graphicsCells(const ScreenModel& screen);

// The cells of the graphics screen last converted, kept so that a new frame converts again
// only the cells whose pixels or printed character changed (and the neighbours that look at
// a changed edge). The cells are always those graphicsCells would give.
class GraphicsCellCache {
 public:
  // Brings the cells up to date with `screen`; returns how many cells were converted.
  int update(const ScreenModel& screen);
  const GraphicsCell& at(int row, int column) const {
    return cells_[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)];
  }

 private:
  std::vector<std::uint8_t> pixels_;
  std::array<std::uint8_t, kColumns * kGraphicsRows> text_{};
  std::vector<GraphicsCell> cells_;
  std::array<bool, kColumns * kGraphicsRows> plates_{};  // capacitor plates across a wire
  std::vector<GroundFigure> grounds_;
};

// The colour the character printed in cell (row, column) still shows in, when its pixels are
// exactly that character's glyph on black; nothing when no character was printed there or
// the drawing has covered it since.
std::optional<std::uint8_t> printedColourOf(const ScreenModel& screen, int row, int column);

}  // namespace tolvanek
