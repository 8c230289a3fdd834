#include "platform/terminal/graphics_cells.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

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
  // A line on the border of black and another colour (the frame of the black results panel
  // on the drawing's blue) shows on the other colour, wherever in the cell the line lies,
  // the pixels just outside its edges included: black is the paper of the printed texts
  // that the frame encloses, so the black shows between the frame's sides, not under one.
  if (cell.paper == 0) {
    std::array<int, 16> around = counts;
    for (int i = -1; i <= kCellWidth; ++i) {
      for (const int y : {y0 - 1, y0 + kCellHeight}) {
        if (x0 + i >= 0 && x0 + i < kGraphicsWidth && y >= 0 && y < kGraphicsHeight) {
          ++around[screen.pixel(x0 + i, y) & 15];
        }
      }
    }
    for (int i = 0; i < kCellHeight; ++i) {
      for (const int x : {x0 - 1, x0 + kCellWidth}) {
        if (x >= 0 && x < kGraphicsWidth) ++around[screen.pixel(x, y0 + i) & 15];
      }
    }
    for (std::uint8_t i = 1; i < 16; ++i) {
      if (i != cell.ink && around[i] > 0 && (cell.paper == 0 || around[i] > around[cell.paper])) {
        cell.paper = i;
      }
    }
  }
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
int sidesOfRows(const ScreenModel& screen, const std::array<std::uint8_t, kCellHeight>& rows,
                std::uint8_t ink, int x0, int y0, bool slanted) {
  int sides = 0;
  const int reach = slanted ? 1 : 0;
  for (int y = 0; y < kCellHeight; ++y) {
    for (int d = -reach; d <= reach; ++d) {
      if (y + d < 0 || y + d >= kCellHeight) continue;
      if ((rows[y] & 0x80) && inkAt(screen, x0 - 1, y0 + y + d, ink)) sides |= kLeft;
      if ((rows[y] & 0x01) && inkAt(screen, x0 + kCellWidth, y0 + y + d, ink)) {
        sides |= kRight;
      }
    }
  }
  for (int x = 0; x < kCellWidth; ++x) {
    const auto bit = static_cast<std::uint8_t>(0x80 >> x);
    for (int d = -reach; d <= reach; ++d) {
      if (x + d < 0 || x + d >= kCellWidth) continue;
      if ((rows[0] & bit) && inkAt(screen, x0 + x + d, y0 - 1, ink)) sides |= kUp;
      if ((rows[kCellHeight - 1] & bit) && inkAt(screen, x0 + x + d, y0 + kCellHeight, ink)) {
        sides |= kDown;
      }
    }
  }
  return sides;
}

int sidesOf(const ScreenModel& screen, const CellInk& cell, int x0, int y0, bool slanted) {
  return sidesOfRows(screen, cell.rows, cell.ink, x0, y0, slanted);
}

// The cell's ink split into its pieces, each the pixels that touch one another across or up
// and down.
std::vector<std::array<std::uint8_t, kCellHeight>> piecesOf(const CellInk& cell) {
  std::vector<std::array<std::uint8_t, kCellHeight>> pieces;
  std::array<std::uint8_t, kCellHeight> left = cell.rows;
  for (int y = 0; y < kCellHeight; ++y) {
    while (left[y] != 0) {
      std::array<std::uint8_t, kCellHeight> piece{};
      piece[y] = static_cast<std::uint8_t>(std::bit_floor(static_cast<unsigned>(left[y])));
      for (bool grew = true; grew;) {
        grew = false;
        for (int row = 0; row < kCellHeight; ++row) {
          auto next = static_cast<std::uint8_t>(piece[row] | (piece[row] << 1) | (piece[row] >> 1));
          if (row > 0) next |= piece[row - 1];
          if (row < kCellHeight - 1) next |= piece[row + 1];
          next &= cell.rows[row];
          if (next != piece[row]) {
            piece[row] = next;
            grew = true;
          }
        }
      }
      for (int row = 0; row < kCellHeight; ++row) {
        left[row] = static_cast<std::uint8_t>(left[row] & ~piece[row]);
      }
      pieces.push_back(piece);
    }
  }
  return pieces;
}

// Where lines cross the cell without meeting (one of them broken either side of the other, as
// a wire crossing another without a junction is drawn), the sides of the line that goes on
// across the cell: the broken one ends at the cell's edge, so that the crossing shows as the
// whole line with the broken one stopping short of it on both sides. 0 where the cell's lines
// meet.
int crossingSides(const ScreenModel& screen, const CellInk& cell, int x0, int y0) {
  const auto pieces = piecesOf(cell);
  int across = 0;
  int withSides = 0;
  for (const auto& piece : pieces) {
    const int own = sidesOfRows(screen, piece, cell.ink, x0, y0, false);
    if (own == 0) continue;
    ++withSides;
    if ((own & (kLeft | kRight)) == (kLeft | kRight) || (own & (kUp | kDown)) == (kUp | kDown)) {
      across = own;
    }
  }
  return withSides >= 2 ? across : 0;
}

// The cell's straight strokes: how many separate horizontal and vertical ones, and how many
// ink pixels lie on neither.
struct Strokes {
  int horizontal = 0;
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
  if (const int across = crossingSides(screen, cell, x0, y0)) {
    return kLineOf[static_cast<std::size_t>(across)];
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

// The ground whose top bar has its middle at (x, y), under the end of its lead.
std::optional<GroundFigure> groundAt(const ScreenModel& screen, int x, int y) {
  const std::uint8_t ink = screen.pixel(x, y);
  const auto inked = [&](int px, int py) { return inkAt(screen, px, py, ink); };
  // The half width of the bar through (x, row), or -1 where it is not one centred on x.
  const auto halfBar = [&](int row) {
    if (!inked(x, row)) return -1;
    int left = 0;
    while (inked(x - left - 1, row)) ++left;
    int right = 0;
    while (inked(x + right + 1, row)) ++right;
    return left == right ? left : -1;
  };
  // The top bar reaches into the cells either side of the lead's.
  const int top = halfBar(y);
  if (top < kCellWidth || x - top - 1 < 0 || x + top + 1 >= kGraphicsWidth) return std::nullopt;
  int step = 0;
  for (int d = 2; d <= kCellHeight / 2 && step == 0; ++d) {
    if (inked(x, y + d)) step = d;
  }
  if (step == 0) return std::nullopt;
  const int middle = halfBar(y + step);
  const int bottom = halfBar(y + 2 * step);
  if (middle < 0 || middle >= top || bottom < 0 || bottom >= middle) return std::nullopt;
  GroundFigure ground;
  ground.row = y / kCellHeight + 1;
  ground.leadColumn = x / kCellWidth + 1;
  ground.firstColumn = (x - top) / kCellWidth + 1;
  ground.lastColumn = (x + top) / kCellWidth + 1;
  ground.ink = ink;
  ground.paper = screen.pixel(x - top - 1, y);
  const int y0 = (ground.row - 1) * kCellHeight;
  if (ground.row + 1 > kGraphicsRows || y + 2 * step >= y0 + 2 * kCellHeight) return std::nullopt;
  // Nothing else in its cells but the lead coming down from the cell above.
  for (int py = y0; py < y0 + 2 * kCellHeight; ++py) {
    const int half = py == y ? top : py == y + step ? middle : py == y + 2 * step ? bottom : -1;
    for (int px = (ground.firstColumn - 1) * kCellWidth; px < ground.lastColumn * kCellWidth;
         ++px) {
      const bool drawn = (half >= 0 && std::abs(px - x) <= half) || (px == x && py < y);
      if (screen.pixel(px, py) != (drawn ? ink : ground.paper)) return std::nullopt;
    }
  }
  return ground;
}

// What a ground makes of the cell (row, column), if the cell is one of its.
std::optional<GraphicsCell> groundCellAt(const std::vector<GroundFigure>& grounds, int row,
                                         int column) {
  for (const GroundFigure& ground : grounds) {
    if (row < ground.row || row > ground.row + 1 || column < ground.firstColumn ||
        column > ground.lastColumn) {
      continue;
    }
    const int across = column - ground.leadColumn;
    if (row == ground.row && across == 0) return GraphicsCell{U'┴', ground.ink, ground.paper};
    if ((row == ground.row && std::abs(across) == 1) || (row > ground.row && across == 0)) {
      return GraphicsCell{U'─', ground.ink, ground.paper};
    }
    return GraphicsCell{U' ', ground.paper, ground.paper};
  }
  return std::nullopt;
}

GraphicsCell convertCell(const ScreenModel& screen, const std::vector<GroundFigure>& grounds,
                         int row, int column);

bool platesAt(const ScreenModel& screen, int row, int column) {
  return column >= 1 && column <= kColumns &&
         drawingCellAt(screen, row, column).character == kPlates;
}

}  // namespace

std::vector<GroundFigure> groundFigures(const ScreenModel& screen) {
  std::vector<GroundFigure> grounds;
  for (int y = 1; y + 1 < kGraphicsHeight; ++y) {
    const std::uint8_t* above = &screen.pixels[static_cast<std::size_t>(y - 1) * kGraphicsWidth];
    const std::uint8_t* line = above + kGraphicsWidth;
    if (std::memcmp(above, line, kGraphicsWidth) == 0) continue;
    for (int x = 1; x + 1 < kGraphicsWidth; ++x) {
      // A lead of one pixel ending on a bar: the pixels either side of the lead's end differ
      // from those above them. Where eight in a row do not, none of seven can be one.
      if (x + 7 <= kGraphicsWidth) {
        std::uint64_t before = 0;
        std::uint64_t here = 0;
        std::memcpy(&before, above + x - 1, sizeof before);
        std::memcpy(&here, line + x - 1, sizeof here);
        if (before == here) {
          x += 6;
          continue;
        }
      }
      const std::uint8_t ink = line[x];
      if (above[x] != ink || line[x - 1] != ink || line[x + 1] != ink || above[x - 1] == ink ||
          above[x + 1] == ink) {
        continue;
      }
      if (const auto ground = groundAt(screen, x, y)) grounds.push_back(*ground);
    }
  }
  return grounds;
}

GraphicsCell graphicsCellAt(const ScreenModel& screen, int row, int column) {
  return convertCell(screen, groundFigures(screen), row, column);
}

namespace {

GraphicsCell convertCell(const ScreenModel& screen, const std::vector<GroundFigure>& grounds,
                         int row, int column) {
  if (const auto ground = groundCellAt(grounds, row, column)) {
    if (!printedColourOf(screen, row, column)) return *ground;
  }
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

}  // namespace

std::vector<GraphicsCell> graphicsCells(const ScreenModel& screen) {
  const std::vector<GroundFigure> grounds = groundFigures(screen);
  std::vector<GraphicsCell> cells(static_cast<std::size_t>(kColumns) * kGraphicsRows);
  for (int row = 1; row <= kGraphicsRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      cells[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)] =
          convertCell(screen, grounds, row, column);
    }
  }
  return cells;
}

int GraphicsCellCache::update(const ScreenModel& screen) {
  std::vector<GroundFigure> grounds = groundFigures(screen);
  if (cells_.empty()) {
    cells_ = graphicsCells(screen);
    grounds_ = std::move(grounds);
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
  // The cells of a ground that came or went.
  if (grounds != grounds_) {
    for (const std::vector<GroundFigure>* list : {&grounds_, &grounds}) {
      for (const GroundFigure& ground : *list) {
        for (int row = ground.row; row <= ground.row + 1; ++row) {
          for (int column = ground.firstColumn; column <= ground.lastColumn; ++column) {
            mark(row, column);
          }
        }
      }
    }
    grounds_ = std::move(grounds);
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
    cells_[index] = convertCell(screen, grounds_, row, column);
    ++converted;
  }
  if (converted > 0) {
    pixels_.assign(screen.pixels.begin(), screen.pixels.end());
    text_ = screen.graphicsText;
  }
  return converted;
}

}  // namespace tolvanek
