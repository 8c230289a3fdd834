// The terminal's character-cell view of the graphics screen, and its reading of the
// terminal's answer about sixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "console/console.h"
#include "platform/terminal/graphics_cells.h"
#include "platform/terminal/graphics_image.h"
#include "support/fake_platform.h"

namespace tolvanek {
namespace {

class GraphicsCellsTest : public ::testing::Test {
 protected:
  GraphicsCellsTest() { console.setDisplayMode(12); }

  const GraphicsCell& cellAt(const std::vector<GraphicsCell>& cells, int row, int column) {
    return cells[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)];
  }

  testing::FakePlatform platform;
  Console console{platform};
};

TEST_F(GraphicsCellsTest, PrintedTextShowsAsItsCharactersInItsColourOnBlack) {
  console.setColors(14);
  console.moveCursor(5, 10);
  console.putText(Text("R1 ") + static_cast<char>(234));  // 234: the ohm sign
  const auto cells = graphicsCells(console.screen());
  EXPECT_EQ(cellAt(cells, 5, 10), (GraphicsCell{U'R', 14, 0}));
  EXPECT_EQ(cellAt(cells, 5, 11), (GraphicsCell{U'1', 14, 0}));
  EXPECT_EQ(cellAt(cells, 5, 12), (GraphicsCell{U' ', 0, 0}));
  EXPECT_EQ(cellAt(cells, 5, 13), (GraphicsCell{U'\u03A9', 14, 0}));
}

TEST_F(GraphicsCellsTest, TextThatTheDrawingCoversIsNoLongerShownAsText) {
  console.setColors(15);
  console.moveCursor(2, 3);
  console.putText("A");
  ASSERT_EQ(printedColourOf(console.screen(), 2, 3), 15);
  console.setColors(4);
  console.plotPoint(16, 16);  // the cell's top-left pixel, which the glyph of A leaves black
  EXPECT_EQ(printedColourOf(console.screen(), 2, 3), std::nullopt);
  EXPECT_EQ(printedColourOf(console.screen(), 2, 4), std::nullopt);  // nothing printed there
}

// A one-pixel line on a filled area is a box-drawing line in the line's own colour on the
// area's, in every cell it crosses, however the cells mix the two colours.
TEST_F(GraphicsCellsTest, AOnePixelLineOnPaperIsALineInExactColours) {
  console.setColors(15);
  console.drawBox(0, 0, 639, 479);
  console.floodFill(100, 100, 1, 15);
  console.plotPoint(80, 165);
  console.runDraw("R160");  // across the cells of row 11, columns 11 to 31
  const auto cells = graphicsCells(console.screen());
  for (int column = 11; column <= 31; ++column) {
    EXPECT_EQ(cellAt(cells, 11, column), (GraphicsCell{U'─', 15, 1})) << "column " << column;
  }
  EXPECT_EQ(cellAt(cells, 20, 40), (GraphicsCell{U' ', 1, 1}));
}

// A line drawn in the next cell up to the shared edge joins the line of a cell whose own
// pixels did not change: the kept cells convert that cell again too.
struct EdgeJoin {
  const char* name;
  std::array<int, 4> line;     // x0, y0, x1, y1 of the line in cell (10, 20), drawn first
  std::array<int, 4> joining;  // the same of the line drawn next, in a neighbour
  char32_t before;
  char32_t after;
};

class EdgeJoinTest : public ::testing::TestWithParam<EdgeJoin> {};

void drawLine(ScreenModel& screen, const std::array<int, 4>& line) {
  for (int y = line[1]; y <= line[3]; ++y) {
    for (int x = line[0]; x <= line[2]; ++x) screen.pixel(x, y) = 15;
  }
}

TEST_P(EdgeJoinTest, ConvertsTheCellWhoseNeighbourChanged) {
  ScreenModel screen;
  screen.mode = DisplayMode::graphics;
  std::fill(screen.pixels.begin(), screen.pixels.end(), 1);
  drawLine(screen, GetParam().line);
  GraphicsCellCache cache;
  cache.update(screen);
  ASSERT_EQ(cache.at(10, 20), (GraphicsCell{GetParam().before, 15, 1}));
  drawLine(screen, GetParam().joining);
  cache.update(screen);
  EXPECT_EQ(cache.at(10, 20), (GraphicsCell{GetParam().after, 15, 1}));
  EXPECT_EQ(cache.at(10, 20), graphicsCellAt(screen, 10, 20));
}

// Cell (10, 20) covers x 152-159, y 144-159.
INSTANTIATE_TEST_SUITE_P(
    Sides, EdgeJoinTest,
    ::testing::Values(EdgeJoin{"right", {159, 144, 159, 159}, {160, 150, 167, 150}, U'│', U'├'},
                      EdgeJoin{"left", {152, 144, 152, 159}, {144, 150, 151, 150}, U'│', U'┤'},
                      EdgeJoin{"up", {152, 144, 159, 144}, {155, 128, 155, 143}, U'─', U'┴'},
                      EdgeJoin{"down", {152, 159, 159, 159}, {155, 160, 155, 175}, U'─', U'┬'}),
    [](const ::testing::TestParamInfo<EdgeJoin>& row) { return row.param.name; });

// Capacitor plates drawn across a wire in one cell show as the right plate there and the
// left plate in the cell the wire comes from, which the kept cells convert again although
// none of its pixels, nor the edge next to it, changed.
TEST(CapacitorPlates, ShowInTheirCellAndTheCellBefore) {
  ScreenModel screen;
  screen.mode = DisplayMode::graphics;
  std::fill(screen.pixels.begin(), screen.pixels.end(), 1);
  drawLine(screen, {144, 150, 160, 150});  // a wire from cell (10, 19) into (10, 21)
  GraphicsCellCache cache;
  cache.update(screen);
  ASSERT_EQ(cache.at(10, 20).character, U'─');
  drawLine(screen, {161, 145, 161, 156});  // the plates, five pixels apart
  drawLine(screen, {165, 145, 165, 156});
  drawLine(screen, {166, 150, 175, 150});  // and the wire on
  cache.update(screen);
  EXPECT_EQ(cache.at(10, 20), (GraphicsCell{U'┤', 15, 1}));
  EXPECT_EQ(cache.at(10, 21), (GraphicsCell{U'├', 15, 1}));
  for (int column = 19; column <= 22; ++column) {
    EXPECT_EQ(cache.at(10, column), graphicsCellAt(screen, 10, column)) << "column " << column;
  }
}

// A blue screen with white lines drawn on it, each {x0, y0, x1, y1}.
ScreenModel drawnScreen(std::initializer_list<std::array<int, 4>> lines) {
  ScreenModel screen;
  screen.mode = DisplayMode::graphics;
  std::fill(screen.pixels.begin(), screen.pixels.end(), 1);
  for (const auto& line : lines) drawLine(screen, line);
  return screen;
}

std::u32string columnOf(const std::vector<GraphicsCell>& cells, int column, int firstRow,
                        int lastRow) {
  std::u32string shown;
  for (int row = firstRow; row <= lastRow; ++row) {
    shown += cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)].character;
  }
  return shown;
}

std::u32string rowOf(const std::vector<GraphicsCell>& cells, int row, int firstColumn,
                     int lastColumn) {
  std::u32string shown;
  for (int column = firstColumn; column <= lastColumn; ++column) {
    shown += cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)].character;
  }
  return shown;
}

// A wire crossing another that is broken four pixels either side of it, wherever in its cell
// the whole wire runs: the whole one goes on, the broken one stops at the cells either side,
// so that neither joins the other. Both ways round.
TEST(Crossing, ShowsTheWholeWireAndStopsTheBrokenOneShortOfIt) {
  for (int offset = 0; offset < kCellHeight; ++offset) {
    const int y = 160 + offset;  // the whole wire, in row 11
    const ScreenModel screen =
        drawnScreen({{100, y, 200, y}, {150, y - 40, 150, y - 5}, {150, y + 5, 150, y + 40}});
    EXPECT_EQ(columnOf(graphicsCells(screen), 19, 10, 12), U"│─│") << "wire at y " << y;
  }
  for (int offset = 0; offset < kCellWidth; ++offset) {
    const int x = 160 + offset;  // the whole wire, in column 21
    const ScreenModel screen =
        drawnScreen({{x, 100, x, 200}, {x - 40, 150, x - 5, 150}, {x + 5, 150, x + 40, 150}});
    EXPECT_EQ(rowOf(graphicsCells(screen), 10, 20, 22), U"─│─") << "wire at x " << x;
  }
}

// A ground (a lead onto a bar of 21 pixels, then bars of 15 and 9, each 5 pixels lower) shows
// the same wherever its lines fall on the cells: `─┴─` under the lead, `─` under that, the
// rest of its cells paper.
TEST(Ground, ShowsTheSameWhereverItFallsOnTheCells) {
  for (int dy = 0; dy < kCellHeight; ++dy) {
    for (int dx = 0; dx < kCellWidth; ++dx) {
      const int x = 160 + dx;  // column 21
      const int y = 160 + dy;  // row 11
      const ScreenModel screen = drawnScreen({{x, y - 40, x, y - 1},
                                              {x - 10, y, x + 10, y},
                                              {x - 7, y + 5, x + 7, y + 5},
                                              {x - 4, y + 10, x + 4, y + 10}});
      const std::vector<GraphicsCell> cells = graphicsCells(screen);
      const std::string where = "lead at " + std::to_string(x) + ", " + std::to_string(y);
      EXPECT_EQ(rowOf(cells, 10, 19, 23), U"  │  ") << where;
      EXPECT_EQ(rowOf(cells, 11, 19, 23), U" ─┴─ ") << where;
      EXPECT_EQ(rowOf(cells, 12, 19, 23), U"  ─  ") << where;
      EXPECT_EQ(rowOf(cells, 13, 19, 23), U"     ") << where;
      EXPECT_EQ(cells[static_cast<std::size_t>(10 * kColumns + 20)], (GraphicsCell{U'┴', 15, 1}))
          << where;
    }
  }
}

struct DeviceAnswer {
  const char* name;
  const char* answer;
  bool sixels;
};

class DeviceAttributesTest : public ::testing::TestWithParam<DeviceAnswer> {};

TEST_P(DeviceAttributesTest, SixelsAreTheFeatureFourAfterTheClass) {
  EXPECT_EQ(answerOffersSixels(GetParam().answer), GetParam().sixels);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DeviceAttributesTest,
    ::testing::Values(  // Answers recorded from the terminals themselves.
        DeviceAnswer{"xterm379AsVt340", "\x1b[?63;1;2;4;6;9;15;16;22;28c", true},
        DeviceAnswer{"xterm379", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", false},
        DeviceAnswer{"tmux33", "\x1b[?1;2c", false}, DeviceAnswer{"screen409", "\x1b[?1;2c", false},
        DeviceAnswer{"vt340", "\x1b[?63;1;2;4;6;9;15;22c", true},
        DeviceAnswer{"vt220WithSixels", "\x1b[?62;4c", true},
        DeviceAnswer{"vt420WithoutSixels", "\x1b[?64;1;2;6;9;15;18;21;22c", false},
        DeviceAnswer{"fourAsTheClass", "\x1b[?4;1c", false},
        DeviceAnswer{"vt100", "\x1b[?1;2c", false},
        DeviceAnswer{"fourteenIsNotFour", "\x1b[?63;14c", false},
        DeviceAnswer{"cutShort", "\x1b[?63;1;4", false}, DeviceAnswer{"noAnswer", "", false}),
    [](const ::testing::TestParamInfo<DeviceAnswer>& row) { return row.param.name; });

}  // namespace
}  // namespace tolvanek
