#include "platform/terminal/graphics_cells.h"

#include <array>
#include <bit>
#include <cstring>

#include "console/code_page_437.h"
#include "console/glyphs.h"

namespace tolvanek {
namespace {

// The sides of a cell a line leaves it by.
constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int kUp = 4;
constexpr int kDown = 8;

// The box-drawing line joining the sides in a set; a line that ends in the cell goes on to
// its middle, where every box-drawing character meets its neighbours.
constexpr std::array<char32_t, 16> kLineOf = {U' ', U'─', U'─', U'─', U'│', U'┘', U'└', U'┴',
                                              U'│', U'┐', U'┌', U'┬', U'│', U'┤', U'├', U'┼'};

// A run of ink pixels this long in a row is a horizontal stroke (the short lines of a ground
// included); a column of this many, a vertical one. A zigzag's slanted segments make neither.
constexpr int kStrokeWidth = 2;
constexpr int kLongStroke = 6;
constexpr int kStrokeHeight = 6;
// A run this long in a row is a wire, not a ring's or a zigzag's end.
constexpr int kWireRun = 5;
// Ink pixels outside the strokes that a cell of straight lines may still hold (the side of a
// ring that a wire leaves, a line's end that turns).
constexpr int kStraightStray = 2;
// So few ink pixels, touching no line of the next cell, are the tip of a neighbour's shape.
constexpr int kTipPixels = 6;
// Two capacitor plates across a wire in one cell, before they are shown.
constexpr char32_t kPlates = U'║';
// The height of the largest ring drawn: a terminal's.
constexpr int kRingHeight = 8;

// The pixels of one cell in its two main colours.
struct CellInk {
  std::uint8_t paper = 0;
  std::uint8_t ink = 0;
  int inkPixels = 0;
  std::array<std::uint8_t, kCellHeight> rows{};  // bit 7 is the left pixel, as in a glyph
};

CellInk inkOf(const ScreenModel& screen, int x0, int y0) {
  std::array<int, 16> counts{};
  for (int y = 0; y < kCellHeight; ++y) {
    const std::uint8_t* line = &screen.pixels[static_cast<std::size_t>(y0 + y) * kGraphicsWidth];
    for (int x = 0; x < kCellWidth; ++x) ++counts[line[x0 + x] & 15];
  }
  CellInk cell;
  for (std::uint8_t i = 1; i < 16; ++i) {
    if (counts[i] > counts[cell.paper]) cell.paper = i;
  }
  // Lines are thin: where a cell holds a line on the border of two areas (the panel's frame
  // between the blue and the black), the ink is the colour with the most pixels that lie
  // between two of another colour, across or up and down.
  std::array<int, 16> thin{};
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      const std::uint8_t c = screen.pixel(x0 + x, y0 + y);
      const auto other = [&](int dx, int dy) {
        const int nx = x + dx;
        const int ny = y + dy;
        return nx < 0 || nx >= kCellWidth || ny < 0 || ny >= kCellHeight ||
               screen.pixel(x0 + nx, y0 + ny) != c;
      };
      if ((other(-1, 0) && other(1, 0)) || (other(0, -1) && other(0, 1))) ++thin[c & 15];
    }
  }
  cell.ink = cell.paper;
  for (std::uint8_t i = 0; i < 16; ++i) {
    if (i == cell.paper || counts[i] == 0) continue;
    if (cell.ink == cell.paper || thin[i] > thin[cell.ink] ||
        (thin[i] == thin[cell.ink] && counts[i] > counts[cell.ink])) {
      cell.ink = i;
    }
  }
  if (cell.ink == cell.paper) return cell;
  cell.inkPixels = counts[cell.ink];
  for (int y = 0; y < kCellHeight; ++y) {
    const std::uint8_t* line = &screen.pixels[static_cast<std::size_t>(y0 + y) * kGraphicsWidth];
    for (int x = 0; x < kCellWidth; ++x) {
      if (line[x0 + x] == cell.ink) cell.rows[y] |= static_cast<std::uint8_t>(0x80 >> x);
    }
  }
  return cell;
}

bool inkAt(const ScreenModel& screen, int x, int y, std::uint8_t ink) {
  return x >= 0 && x < kGraphicsWidth && y >= 0 && y < kGraphicsHeight && screen.pixel(x, y) == ink;
}

// The sides where the cell's ink goes on into the next cell: in the same pixel row or column,
// or with `slanted`, also one pixel up or down (a zigzag crossing the edge). Only the pixels
// just outside the cell's own edges are looked at.
int sidesOf(const ScreenModel& screen, const CellInk& cell, int x0, int y0, bool slanted) {
  int sides = 0;
  const int reach = slanted ? 1 : 0;
  for (int y = 0; y < kCellHeight; ++y) {
    for (int d = -reach; d <= reach; ++d) {
      if (y + d < 0 || y + d >= kCellHeight) continue;
      if ((cell.rows[y] & 0x80) && inkAt(screen, x0 - 1, y0 + y + d, cell.ink)) sides |= kLeft;
      if ((cell.rows[y] & 0x01) && inkAt(screen, x0 + kCellWidth, y0 + y + d, cell.ink)) {
        sides |= kRight;
      }
    }
  }
  for (int x = 0; x < kCellWidth; ++x) {
    const auto bit = static_cast<std::uint8_t>(0x80 >> x);
    for (int d = -reach; d <= reach; ++d) {
      if (x + d < 0 || x + d >= kCellWidth) continue;
      if ((cell.rows[0] & bit) && inkAt(screen, x0 + x + d, y0 - 1, cell.ink)) sides |= kUp;
      if ((cell.rows[kCellHeight - 1] & bit) &&
          inkAt(screen, x0 + x + d, y0 + kCellHeight, cell.ink)) {
        sides |= kDown;
      }
    }
  }
  return sides;
}

// The cell's straight strokes: how many separate horizontal and vertical ones, and how many
// ink pixels lie on neither.
struct Strokes {
  int horizontal = 0;
  int longHorizontal = 0;     // of them, the ones at least kLongStroke pixels long
  bool matchingPair = false;  // two of them over the same pixels, as capacitor plates are
  int vertical = 0;
  int stray = 0;
};

int longestRun(std::uint8_t bits) {
  int longest = 0;
  for (int run = 0; bits != 0; bits = static_cast<std::uint8_t>(bits & (bits << 1))) {
    longest = ++run;
  }
  return longest;
}

// Whether the cell holds a wire (a run of at least kWireRun) with ink both above and below
// it: a wire that ends in a terminal's ring, where a zigzag would leave it to one side only.
bool wireIntoRing(const CellInk& cell) {
  int wire = -1;
  for (int y = 0; y < kCellHeight; ++y) {
    if (longestRun(cell.rows[y]) >= kWireRun) wire = y;
  }
  if (wire < 0) return false;
  bool above = false;
  bool below = false;
  for (int y = 0; y < wire - 1; ++y) above = above || cell.rows[y] != 0;
  for (int y = wire + 2; y < kCellHeight; ++y) below = below || cell.rows[y] != 0;
  return above && below;
}

Strokes strokesOf(const CellInk& cell) {
  std::array<bool, kCellHeight> strokeRow{};
  std::array<bool, kCellWidth> strokeColumn{};
  Strokes strokes;
  for (int y = 0; y < kCellHeight; ++y) {
    strokeRow[y] = longestRun(cell.rows[y]) >= kStrokeWidth;
    if (strokeRow[y] && (y == 0 || !strokeRow[y - 1])) {
      for (int above = 0; above + 1 < y; ++above) {
        if (strokeRow[above] && cell.rows[above] == cell.rows[y]) strokes.matchingPair = true;
      }
      ++strokes.horizontal;
    }
    const bool longRow = longestRun(cell.rows[y]) >= kLongStroke;
    if (longRow && (y == 0 || longestRun(cell.rows[y - 1]) < kLongStroke)) {
      ++strokes.longHorizontal;
    }
  }
  for (int x = 0; x < kCellWidth; ++x) {
    int height = 0;
    for (int y = 0; y < kCellHeight; ++y) height += (cell.rows[y] >> (7 - x)) & 1;
    strokeColumn[x] = height >= kStrokeHeight;
    if (strokeColumn[x] && (x == 0 || !strokeColumn[x - 1])) ++strokes.vertical;
  }
  for (int y = 0; y < kCellHeight; ++y) {
    if (strokeRow[y]) continue;
    for (int x = 0; x < kCellWidth; ++x) {
      if (!strokeColumn[x] && ((cell.rows[y] >> (7 - x)) & 1)) ++strokes.stray;
    }
  }
  return strokes;
}

// Whether the ink closes a ring around paper of the cell (a junction's dot, a terminal), the
// pixels just outside the cell's edges included: a ring may close one pixel over the edge.
bool enclosesPaper(const ScreenModel& screen, const CellInk& cell, int x0, int y0) {
  // The cell and its one-pixel border as 18 rows of 10 bits; bit 9 is the left border.
  constexpr int kHeight = kCellHeight + 2;
  constexpr std::uint16_t kAll = 0x3FF;
  std::array<std::uint16_t, kHeight> open{};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kCellWidth + 2; ++x) {
      if (!inkAt(screen, x0 - 1 + x, y0 - 1 + y, cell.ink)) {
        open[y] = static_cast<std::uint16_t>(open[y] | (0x200 >> x));
      }
    }
  }
  // Paper reached from the border, grown one step at a time until it stops.
  std::array<std::uint16_t, kHeight> reached{};
  for (int y = 0; y < kHeight; ++y) {
    const std::uint16_t edge = (y == 0 || y == kHeight - 1) ? kAll : 0x201;
    reached[y] = static_cast<std::uint16_t>(open[y] & edge);
  }
  for (bool grew = true; grew;) {
    grew = false;
    for (int y = 0; y < kHeight; ++y) {
      std::uint16_t next = reached[y] | static_cast<std::uint16_t>(reached[y] << 1) |
                           static_cast<std::uint16_t>(reached[y] >> 1);
      if (y > 0) next |= reached[y - 1];
      if (y < kHeight - 1) next |= reached[y + 1];
      next = static_cast<std::uint16_t>(next & open[y] & kAll);
      if (next != reached[y]) {
        reached[y] = next;
        grew = true;
      }
    }
  }
  // A hole reaching the cell's left column belongs to a ring on the edge with the cell to the
  // left, which shows it.
  bool hole = false;
  for (int y = 1; y < kHeight - 1; ++y) {
    const auto enclosed = static_cast<std::uint16_t>(open[y] & ~reached[y] & 0x1FE);
    if (enclosed & 0x100) return false;
    hole = hole || enclosed != 0;
  }
  return hole;
}

// A shape of slanted lines: a resistor's zigzag, or one side of a terminal's ring.
char32_t shapeSymbol(const ScreenModel& screen, const CellInk& cell, int row, int column, int x0,
                     int y0) {
  const int sides = sidesOf(screen, cell, x0, y0, true);
  const bool across = (sides & (kLeft | kRight)) == (kLeft | kRight);
  const bool along = (sides & (kUp | kDown)) != 0;
  if (!across && !along) {
    // Slants that go on into one neighbour only: one side of a ring (a terminal), or where it
    // is taller than a ring, one side of a zigzag going down across two columns.
    int first = -1;
    int last = 0;
    for (int y = 0; y < kCellHeight; ++y) {
      if (cell.rows[y] == 0) continue;
      if (first < 0) first = y;
      last = y;
    }
    if (last - first + 1 <= kRingHeight) return U'o';
    if (sides & kLeft) return U' ';  // the column to the left shows this zigzag
    return row % 2 == 1 ? U'\\' : U'/';
  }
  if (along) {
    // A zigzag going down that lies across two columns shows in the left one only.
    std::uint8_t all = 0;
    for (const std::uint8_t bits : cell.rows) all |= bits;
    if ((sides & kLeft) && (all & 0x07) == 0) return U' ';
    // The slants alternate from cell to cell, so that they join at their ends.
    return row % 2 == 1 ? U'\\' : U'/';
  }
  return column % 2 == 1 ? U'/' : U'\\';
}

// Whether the ink is one-pixel upright segments of less than half the cell's height, all
// of the same rows: the ends of capacitor plates that stand out of the cell with the wires.
bool onlyShortUprights(const CellInk& cell) {
  std::uint8_t shape = 0;
  int height = 0;
  for (const std::uint8_t bits : cell.rows) {
    if (bits == 0) continue;
    if (shape != 0 && bits != shape) return false;
    shape = bits;
    ++height;
  }
  return longestRun(shape) == 1 && height < kCellHeight / 2;
}

// A cell of straight strokes: lines that join their neighbours, capacitor plates, grounds.
char32_t strokeSymbol(const ScreenModel& screen, const CellInk& cell, const Strokes& strokes,
                      int x0, int y0) {
  const int sides = sidesOf(screen, cell, x0, y0, false);
  if (strokes.vertical >= 2 && strokes.horizontal <= 1) {
    // Two plates with a gap; where no wire crosses them, only their ends, which the cell
    // with the wires already shows.
    if (strokes.horizontal == 0 && (sides == kUp || sides == kDown)) return U' ';
    return kPlates;
  }
  // Two lines over the same pixels: capacitor plates across a wire, as two lines in every
  // font (the double box-drawing line is one line in the Linux console's fonts).
  if (strokes.matchingPair && strokes.vertical <= 1 && (sides & (kUp | kDown)) != kUp) {
    return U'=';
  }
  // Two or more lines over most of the cell under a wire: a ground. Its lower lines, shorter
  // and without a wire, show as one line, so that a ground narrows from its top line down
  // whichever cells its lines fall in.
  if (strokes.longHorizontal >= 2 && strokes.vertical <= 1 && (sides & (kUp | kDown)) == kUp) {
    return U'╧';
  }
  // A line that goes nowhere else still crosses the cell it lies in.
  int joined = sides;
  if (strokes.vertical > 0 && (joined & (kUp | kDown)) == 0) joined |= kUp | kDown;
  if (strokes.horizontal > 0 && (joined & (kLeft | kRight)) == 0) joined |= kLeft | kRight;
  if (joined != 0) return kLineOf[static_cast<std::size_t>(joined)];
  return U'·';
}

// Ink that is neither line nor shape, as a block: full where it covers half the cell or
// more. The half blocks are missing from the Linux console's fonts.
char32_t blockSymbol(const CellInk& cell) {
  return cell.inkPixels * 2 >= kCellWidth * kCellHeight ? U'█' : U'■';
}

}  // namespace

std::optional<std::uint8_t> printedColourOf(const ScreenModel& screen, int row, int column) {
  const std::uint8_t code = screen.graphicsCode(row, column);
  if (code == 0) return std::nullopt;
  const Glyph& glyph = kGlyphs[code];
  std::optional<std::uint8_t> ink;
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      const std::uint8_t pixel =
          screen.pixel((column - 1) * kCellWidth + x, (row - 1) * kCellHeight + y);
      if (glyphInk(glyph, x, y)) {
        if (ink && *ink != pixel) return std::nullopt;
        ink = pixel;
      } else if (pixel != 0) {
        return std::nullopt;
      }
    }
  }
  return ink.value_or(0);
}

namespace {

// The cell as its own pixels (and the pixels just outside its edges) show it, with U'║' for
// two capacitor plates across a wire.
GraphicsCell drawingCellAt(const ScreenModel& screen, int row, int column) {
  if (const auto ink = printedColourOf(screen, row, column)) {
    return {unicodeOf(screen.graphicsCode(row, column)), *ink, 0};
  }
  const int x0 = (column - 1) * kCellWidth;
  const int y0 = (row - 1) * kCellHeight;
  const CellInk cell = inkOf(screen, x0, y0);
  if (cell.inkPixels == 0) return {U' ', cell.paper, cell.paper};
  if (cell.inkPixels <= kTipPixels && sidesOf(screen, cell, x0, y0, false) == 0) {
    return {U' ', cell.paper, cell.paper};
  }
  const Strokes strokes = strokesOf(cell);
  char32_t symbol = U' ';
  const int sides = sidesOf(screen, cell, x0, y0, false);
  if (onlyShortUprights(cell) && (sides == kUp || sides == kDown)) {
    return {U' ', cell.paper, cell.paper};
  }
  if (enclosesPaper(screen, cell, x0, y0)) {
    // A ring: a junction's dot where wires meet, a terminal where one ends.
    symbol = std::popcount(static_cast<unsigned>(sides)) >= 2 ? U'•' : U'o';
  } else if (strokes.stray <= kStraightStray) {
    symbol = strokeSymbol(screen, cell, strokes, x0, y0);
  } else if ((sides & (kLeft | kRight)) && wireIntoRing(cell)) {
    symbol = U'─';
  } else if (strokes.horizontal + strokes.vertical <= 1 ||
             std::popcount(static_cast<unsigned>(sides)) <= 1) {
    symbol = shapeSymbol(screen, cell, row, column, x0, y0);
  } else {
    symbol = blockSymbol(cell);
  }
  return {symbol, cell.ink, cell.paper};
}

bool platesAt(const ScreenModel& screen, int row, int column) {
  return column >= 1 && column <= kColumns &&
         drawingCellAt(screen, row, column).character == kPlates;
}

}  // namespace

GraphicsCell graphicsCellAt(const ScreenModel& screen, int row, int column) {
  GraphicsCell cell = drawingCellAt(screen, row, column);
  // Double lines are missing from the Linux console's fonts, which show them as single ones:
  // two plates across a wire in one cell show as the right plate there and the left plate in
  // the cell before, where the wire comes in.
  if (cell.character == kPlates) {
    cell.character = U'├';
  } else if (cell.character == U'─' && platesAt(screen, row, column + 1)) {
    cell.character = U'┤';
  }
  return cell;
}

std::vector<GraphicsCell> graphicsCells(const ScreenModel& screen) {
  std::vector<GraphicsCell> cells(static_cast<std::size_t>(kColumns) * kGraphicsRows);
  for (int row = 1; row <= kGraphicsRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      cells[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)] =
          graphicsCellAt(screen, row, column);
    }
  }
  return cells;
}

int GraphicsCellCache::update(const ScreenModel& screen) {
  if (cells_.empty()) {
    cells_ = graphicsCells(screen);
    for (int row = 1; row <= kGraphicsRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        plates_[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)] =
            platesAt(screen, row, column);
      }
    }
    pixels_.assign(screen.pixels.begin(), screen.pixels.end());
    text_ = screen.graphicsText;
    return kColumns * kGraphicsRows;
  }
  // A cell looks at its own pixels and at the pixel rows and columns just outside its edges:
  // a changed edge of one cell converts its neighbour on that side again too.
  std::array<bool, kColumns * kGraphicsRows> stale{};
  const auto mark = [&stale](int row, int column) {
    if (row >= 1 && row <= kGraphicsRows && column >= 1 && column <= kColumns) {
      stale[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)] = true;
    }
  };
  for (int row = 1; row <= kGraphicsRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const std::size_t index = static_cast<std::size_t>(row - 1) * kColumns + (column - 1);
      bool changed = text_[index] != screen.graphicsText[index];
      for (int y = 0; y < kCellHeight; ++y) {
        const std::size_t at =
            static_cast<std::size_t>((row - 1) * kCellHeight + y) * kGraphicsWidth +
            static_cast<std::size_t>((column - 1) * kCellWidth);
        const std::uint8_t* before = &pixels_[at];
        const std::uint8_t* now = &screen.pixels[at];
        if (std::memcmp(before, now, kCellWidth) == 0) continue;
        changed = true;
        if (y == 0) mark(row - 1, column);
        if (y == kCellHeight - 1) mark(row + 1, column);
        if (before[0] != now[0]) mark(row, column - 1);
        if (before[kCellWidth - 1] != now[kCellWidth - 1]) mark(row, column + 1);
      }
      if (changed) mark(row, column);
    }
  }
  // The cell before plates that came or went shows the left plate, or no longer.
  for (int row = 1; row <= kGraphicsRows; ++row) {
    for (int column = kColumns; column >= 1; --column) {
      const std::size_t index = static_cast<std::size_t>(row - 1) * kColumns + (column - 1);
      if (!stale[index]) continue;
      const bool plates = platesAt(screen, row, column);
      if (plates != plates_[index]) mark(row, column - 1);
      plates_[index] = plates;
    }
  }
  int converted = 0;
  for (std::size_t index = 0; index < stale.size(); ++index) {
    if (!stale[index]) continue;
    const int row = static_cast<int>(index / kColumns) + 1;
    const int column = static_cast<int>(index % kColumns) + 1;
    cells_[index] = graphicsCellAt(screen, row, column);
    ++converted;
  }
  if (converted > 0) {
    pixels_.assign(screen.pixels.begin(), screen.pixels.end());
    text_ = screen.graphicsText;
  }
  return converted;
}

}  // namespace tolvanek
