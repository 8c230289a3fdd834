// The drawing operations of the graphics screen: draw strings and the pen, dots, box outline,
// flood fill, clipping, and text cells printed on a coloured area.

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/glyphs.h"
#include "support/fake_platform.h"

namespace tolvanek {
namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// Runs the drawing calls of a Console in mode 12 and compares the pixels of its screen model with
// sets or formulas worked out in the tests. `screen` refers to the console's own model, so a test
// can paint a background directly and see what a call changed. `plotPoint` places the pen and
// `runDraw` moves on from there, so most line tests call them in that order. The pen has no
// accessor; `pen()` finds it by drawing a probe pixel and then putting the screen back.
class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override { console.setDisplayMode(12); }

  // Every pixel of the screen that holds `color`.
  PixelSet pixelsOf(int color) const {
    PixelSet out;
    for (int y = 0; y < kGraphicsHeight; ++y) {
      for (int x = 0; x < kGraphicsWidth; ++x) {
        if (screen.pixel(x, y) == color) out.emplace(x, y);
      }
    }
    return out;
  }
  // Both corners are included. The pixels are written straight into the model, so neither the pen
  // nor the foreground colour changes.
  void paintRect(int left, int top, int right, int bottom, std::uint8_t color) {
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) screen.pixel(x, y) = color;
    }
  }
  // The pen is private: a zero-length draw in a colour used nowhere else shows where it is.
  Pixel pen() {
    // The probe overwrites one pixel and the foreground colour. Both are saved here and put back
    // below, so `pen()` can be called in the middle of a test.
    const auto before = screen.pixels;
    const int color = console.foreground();
    console.setColors(13);
    console.runDraw("R0");
    // Stays (-1, -1) when the probe changes no pixel, as when the pen is off the screen or already
    // stands on a pixel of colour 13.
    Pixel at{-1, -1};
    for (std::size_t i = 0; i < before.size(); ++i) {
      // Pixels are stored row by row. With rows of 640, index 96200 is x 200, y 150.
      if (screen.pixels[i] != before[i]) at = {int(i) % kGraphicsWidth, int(i) / kGraphicsWidth};
    }
    screen.pixels = before;
    console.setColors(color);
    return at;
  }

  testing::FakePlatform platform;
  Console console{platform};
  ScreenModel& screen = console.screen();
};

// `k` runs from 0 to `n` inclusive, which gives n + 1 pixels: (200, 150) with step (1, -1) and n =
// 5 ends at (205, 145).
PixelSet lineOf(int x, int y, int dx, int dy, int n) {
  PixelSet out;
  for (int k = 0; k <= n; ++k) out.emplace(x + k * dx, y + k * dy);
  return out;
}

TEST_F(GraphicsTest, EachDrawStringLetterDrawsCountPlusOnePixelsAndMovesThePen) {
  const struct {
    const char* draw;
    int dx, dy, n;
  } cases[] = {
      {"U7", 0, -1, 7},  {"D20", 0, 1, 20},  {"R50", 1, 0, 50}, {"E5", 1, -1, 5},
      {"F10", 1, 1, 10}, {"G10", -1, 1, 10}, {"R0", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.draw);
    // Setting the mode again clears what the last case drew; `pixelsOf` scans the whole screen and
    // would count it.
    console.setDisplayMode(12);
    console.plotPoint(200, 150);
    console.runDraw(c.draw);
    EXPECT_EQ(pixelsOf(15), lineOf(200, 150, c.dx, c.dy, c.n));
    EXPECT_EQ(pen(), (Pixel{200 + c.n * c.dx, 150 + c.n * c.dy}));
  }
}

TEST_F(GraphicsTest, ThePenCarriesFromOneDrawStringToTheNext) {
  console.plotPoint(200, 150);
  console.runDraw("E5");
  console.runDraw("F10");
  PixelSet expected = lineOf(200, 150, 1, -1, 5);
  // Both strokes hold the corner (205, 145), and the set keeps it once: 6 + 11 - 1 = 16 pixels.
  expected.merge(lineOf(205, 145, 1, 1, 10));
  EXPECT_EQ(pixelsOf(15), expected);
  EXPECT_EQ(pen(), (Pixel{215, 155}));
}

TEST_F(GraphicsTest, PlotPointSetsOnePixelInTheForegroundColour) {
  console.setColors(14);
  console.plotPoint(60, 280);
  EXPECT_EQ(pixelsOf(14), (PixelSet{{60, 280}}));
  console.runDraw("D2");
  EXPECT_EQ(pixelsOf(14), lineOf(60, 280, 0, 1, 2));
}

TEST_F(GraphicsTest, UnreadableDrawStringsDrawNothingAndKeepThePen) {
  console.plotPoint(100, 100);
  // In turn: nothing at all, no count, an unknown letter, a signed count, a character after the
  // count, and a count that is too large. The strings run one after another without a reset, so a
  // pen moved by one of them would still show at the end.
  for (const char* draw : {"", "R", "X5", "R-5", "R5x", "R99999"}) {
    SCOPED_TRACE(draw);
    console.runDraw(draw);
    EXPECT_EQ(pixelsOf(15), (PixelSet{{100, 100}}));
  }
  EXPECT_EQ(pen(), (Pixel{100, 100}));
}

TEST_F(GraphicsTest, DotsAreMidpointRingsThatLeaveTheirInsideAlone) {
  // Offsets from the centre, mirrored in both axes and across the diagonals: 16 pixels for radius
  // 3 and 12 for radius 2.
  const struct {
    int radius;
    std::vector<Pixel> offsets;
  } cases[] = {
      {3,
       {{0, 3},
        {0, -3},
        {3, 0},
        {-3, 0},
        {1, 3},
        {-1, 3},
        {1, -3},
        {-1, -3},
        {3, 1},
        {3, -1},
        {-3, 1},
        {-3, -1},
        {2, 2},
        {-2, 2},
        {2, -2},
        {-2, -2}}},
      {2,
       {{0, 2},
        {0, -2},
        {2, 0},
        {-2, 0},
        {1, 2},
        {-1, 2},
        {1, -2},
        {-1, -2},
        {2, 1},
        {2, -1},
        {-2, 1},
        {-2, -1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    console.setDisplayMode(12);
    // The painted area reaches beyond the ring, whose radius 3 spans x 144 to 150. A dot that
    // filled or cleared its inside would replace the colour 1 checked below.
    paintRect(140, 140, 155, 160, 1);
    console.drawDot(147, 150, c.radius);
    PixelSet expected;
    for (const auto& [dx, dy] : c.offsets) expected.emplace(147 + dx, 150 + dy);
    EXPECT_EQ(pixelsOf(15), expected);
    EXPECT_EQ(screen.pixel(147, 150), 1);  // the centre keeps the blue of the area
    EXPECT_EQ(screen.pixel(148, 151), 1);
  }
}

TEST_F(GraphicsTest, BoxAndFillMakeTheFrameAndTheBlueDrawingArea) {
  console.drawBox(1, 16, 638, 463);
  // The seed lies inside the frame, and the fill must spread from there to x 2 to 637 and y 17 to
  // 462, right up to the border on each side.
  console.floodFill(2, 18, 1, 15);
  for (int y = 0; y < kGraphicsHeight; ++y) {
    for (int x = 0; x < kGraphicsWidth; ++x) {
      // The range checks cut the four edge lines to the box; without them `x == 1` would claim the
      // whole column of the screen.
      const bool frame =
          (y == 16 || y == 463 || x == 1 || x == 638) && x >= 1 && x <= 638 && y >= 16 && y <= 463;
      const bool inside = x >= 2 && x <= 637 && y >= 17 && y <= 462;
      const int expected = frame ? 15 : inside ? 1 : 0;
      ASSERT_EQ(screen.pixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(GraphicsTest, BoxCornersMayBeGivenInAnyOrder) {
  console.drawBox(170, 345, 8, 280);
  const PixelSet drawn = pixelsOf(15);
  console.setDisplayMode(12);
  console.drawBox(8, 280, 170, 345);
  EXPECT_EQ(pixelsOf(15), drawn);
  // The box is 170 - 8 + 1 = 163 wide and 345 - 280 + 1 = 66 high. The two sides add 64 each,
  // since their corners already belong to the top and bottom edges.
  EXPECT_EQ(drawn.size(), 2u * 163 + 2u * 64);
}

// Walls from alternate sides make a serpentine passage: the fill has to turn back on itself
// through every bend, which a fill that only looks ahead in one direction misses.
TEST_F(GraphicsTest, FillFollowsASerpentinePassageAndStopsAtTheBorderColour) {
  console.drawBox(10, 20, 110, 120);
  for (int wall = 0; wall < 9; ++wall) {
    const int x = 20 + wall * 10;
    // Even walls run from y 21 to 111 and leave a gap at the bottom, y 112 to 119. Odd walls run
    // from y 29 to 119 and leave theirs at the top, y 21 to 28. The lanes therefore join at
    // alternate ends.
    if (wall % 2 == 0) {
      console.plotPoint(x, 21);
    } else {
      console.plotPoint(x, 29);
    }
    console.runDraw("D90");
  }
  console.floodFill(11, 119, 2, 15);
  for (int y = 0; y < kGraphicsHeight; ++y) {
    for (int x = 0; x < kGraphicsWidth; ++x) {
      const bool inBox = x > 10 && x < 110 && y > 20 && y < 120;
      const int color = screen.pixel(x, y);
      if (!inBox) {
        ASSERT_NE(color, 2) << x << "," << y;
      } else {
        // Before the fill a lane holds 0, so a lane that was not reached fails here.
        ASSERT_TRUE(color == 2 || color == 15) << x << "," << y;
      }
    }
  }
}

TEST_F(GraphicsTest, FillPassesThroughPixelsThatAlreadyHoldTheFillColour) {
  console.drawBox(8, 280, 170, 345);
  console.floodFill(9, 281, 1, 15);
  console.setColors(4);
  console.plotPoint(90, 281);
  console.runDraw("D63");  // a red wall from the top edge to the bottom edge
  // The wall has the new fill colour but not the border colour. A fill that took such pixels for
  // finished work would stop at x 90 and leave the right part in colour 1.
  console.floodFill(9, 281, 4, 15);
  EXPECT_EQ(screen.pixel(169, 344), 4);  // beyond the wall
  EXPECT_EQ(screen.pixel(8, 280), 15);
  EXPECT_EQ(screen.pixel(171, 300), 0);
}

// The fill set is the four-connected region of non-border pixels around the seed: a
// pixel-by-pixel search finds it independently of how the fill walks its runs. Random screens
// with walls of varying density give ragged runs that end anywhere in a row, at both screen edges
// and on every offset within the blocks the fill scans at once.
TEST_F(GraphicsTest, FillColoursExactlyTheRegionAPixelSearchFinds) {
  // Takes the pixels by value, so the search paints a copy and the screen stays as it was for the
  // real fill.
  auto searchFill = [](std::vector<std::uint8_t> pixels, int x, int y, std::uint8_t fill,
                       std::uint8_t border) {
    // Visited pixels are marked apart from their colour, because an unvisited pixel may already
    // hold the fill colour.
    std::vector<bool> seen(pixels.size());
    std::deque<Pixel> todo{{x, y}};
    while (!todo.empty()) {
      const auto [px, py] = todo.front();
      todo.pop_front();
      // Neighbours are queued without a range check, so this test has to come before the index is
      // computed.
      if (px < 0 || px >= kGraphicsWidth || py < 0 || py >= kGraphicsHeight) continue;
      const std::size_t at = static_cast<std::size_t>(py) * kGraphicsWidth + px;
      if (seen[at] || pixels[at] == border) continue;
      seen[at] = true;
      pixels[at] = fill;
      todo.insert(todo.end(), {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}});
    }
    return pixels;
  };
  // The cases include an open screen, dense walls, a fill equal to the border colour (15, 15) and
  // a border other than 15.
  const struct {
    int wallPercent;
    int fill;
    int border;
  } cases[] = {{0, 1, 15}, {20, 1, 15}, {38, 4, 15}, {45, 0, 15}, {38, 15, 15}, {30, 7, 2}};
  // The fixed seed gives the same screens on each run, so a failure can be repeated.
  std::mt19937 random(1312);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wallPercent);
    for (int round = 0; round < 4; ++round) {
      for (auto& pixel : screen.pixels) {
        // The second branch yields the 15 other colours and never the border: for border 15 the
        // sum runs from 16 to 30, which is 0 to 14 modulo 16.
        pixel = static_cast<int>(random() % 100) < c.wallPercent
                    ? static_cast<std::uint8_t>(c.border)
                    : static_cast<std::uint8_t>((c.border + 1 + int(random() % 15)) % 16);
      }
      // Rounds 0 and 1 start at the left and right screen edge, the others anywhere. A seed may
      // fall on a border pixel; then both fills must leave the screen alone.
      const int x = round == 0   ? 0
                    : round == 1 ? kGraphicsWidth - 1
                                 : int(random() % kGraphicsWidth);
      const int y = int(random() % kGraphicsHeight);
      // Must be computed before `floodFill`, which changes the pixels it starts from.
      const auto expected = searchFill({screen.pixels.begin(), screen.pixels.end()}, x, y,
                                       std::uint8_t(c.fill), std::uint8_t(c.border));
      console.floodFill(x, y, c.fill, c.border);
      ASSERT_TRUE(std::equal(screen.pixels.begin(), screen.pixels.end(), expected.begin()))
          << "seed " << x << "," << y;
    }
  }
}

TEST_F(GraphicsTest, FillFromABorderPixelOrOffTheScreenChangesNothing) {
  console.drawBox(8, 280, 170, 345);
  const auto before = screen.pixels;
  // x 8 is the left edge of the box, so this seed is a border pixel; the next two lie off the
  // screen.
  console.floodFill(8, 300, 1, 15);
  console.floodFill(-1, 300, 1, 15);
  console.floodFill(640, 480, 1, 15);
  EXPECT_EQ(screen.pixels, before);
}

TEST_F(GraphicsTest, PixelsOffTheScreenAreDroppedAndThePenStillMoves) {
  console.plotPoint(-3, 10);
  console.runDraw("R5");  // x -3 to 2: only x 0 to 2 are on the screen
  EXPECT_EQ(pixelsOf(15), lineOf(0, 10, 1, 0, 2));
  console.setDisplayMode(12);
  console.drawDot(0, 0, 3);
  // Of the 16 offsets of radius 3, these five have neither coordinate below zero.
  EXPECT_EQ(pixelsOf(15), (PixelSet{{0, 3}, {3, 0}, {1, 3}, {3, 1}, {2, 2}}));
  console.setDisplayMode(12);
  console.drawBox(630, 470, 700, 500);
  // Columns 630 to 639 and rows 470 to 479 are visible, 10 pixels each, less the shared corner.
  EXPECT_EQ(pixelsOf(15).size(), 19u);  // the two edges on the screen, sharing a corner
}

TEST_F(GraphicsTest, TextOnAColouredAreaStandsInABlackBlock) {
  paintRect(0, 0, kGraphicsWidth - 1, kGraphicsHeight - 1, 1);
  // Row 10 starts at y (10 - 1) * 16 = 144 and column 16 at x (16 - 1) * 8 = 120. Two characters
  // cover x 120 to 135.
  console.moveCursor(10, 16);
  console.putText("In");
  // The scan takes in a margin of four pixels around the block, to show that the text leaves its
  // surroundings in colour 1.
  for (int y = 140; y < 164; ++y) {
    for (int x = 116; x < 140; ++x) {
      const bool inBlock = x >= 120 && x <= 135 && y >= 144 && y <= 159;
      int expected = 1;
      if (inBlock) {
        const Glyph& glyph = kGlyphs[x < 128 ? 'I' : 'n'];
        // The top bit of a glyph row is its leftmost pixel: x 130 is column 2 of the second cell,
        // mask 0x20.
        const bool ink = (glyph[y - 144] & (0x80 >> ((x - 120) % 8))) != 0;
        expected = ink ? 15 : 0;
      }
      ASSERT_EQ(screen.pixel(x, y), expected) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace tolvanek
