// The schematic stage: frame and drawing area, each kind's lines and rings, the label blocks.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/glyphs.h"
#include "console/number_text.h"
#include "result/result_screens.h"
#include "support/fake_file_system.h"
#include "support/fake_platform.h"
#include "support/screen_text.h"

namespace tolvanek {
namespace {

using Pixel = std::pair<int, int>;

// A line in pixel coordinates with both ends drawn. It must be horizontal, vertical or at 45
// degrees, or pixelsOf never reaches its end.
struct Segment {
  int x1, y1, x2, y2;
};
// A circle given by its centre. Only radius 3 and radius 2 have pixel tables; any value but 3 gets
// the table for 2.
struct Ring {
  int x, y, radius;
};
// Text placed by its first cell, with row and column counted from 1 and cells of 8 by 16 pixels:
// row 8, column 29 starts at pixel 224,112.
struct Label {
  int row, column;
  std::string text;
};

// What one kind must show: its lines with both ends (horizontal, vertical or at 45 degrees),
// its rings and its labels.
struct Picture {
  // Kept as typed text, because the tests turn it into a kind through numericValue.
  const char* menuEntry;
  // Neighbouring lines share their corner points; that is harmless, since the pixels are gathered
  // in a set.
  std::vector<Segment> lines;
  std::vector<Ring> rings;
  std::vector<Label> labels;
};

// The zigzags and the ground bars are written out as the lines they make, not as draw strings.
const Picture kLowPass{"1",
                       {{150, 150, 200, 150},
                        {200, 150, 205, 145},
                        {205, 145, 215, 155},
                        {215, 155, 225, 145},
                        {225, 145, 235, 155},
                        {235, 155, 245, 145},
                        {245, 145, 255, 155},
                        {255, 155, 260, 150},
                        {260, 150, 410, 150},
                        {335, 149, 335, 199},
                        {325, 199, 345, 199},
                        {325, 204, 345, 204},
                        {335, 204, 335, 254},
                        {325, 254, 345, 254},
                        {328, 259, 342, 259},
                        {331, 264, 339, 264}},
                       {{147, 150, 3}, {413, 150, 3}, {335, 150, 2}},
                       {{10, 16, "In"}, {8, 29, "R1"}, {13, 38, "C1"}, {10, 55, "Out"}}};

// The series part is now the capacitor, two upright plates at x 230 and 235, and the zigzag runs
// down to ground. The lead stops at y 309 and the first bar lies at 310, while in the low pass
// both meet at 254.
const Picture kHighPass{"2",
                        {{150, 150, 230, 150},
                         {230, 140, 230, 160},
                         {235, 140, 235, 160},
                         {235, 150, 410, 150},
                         {335, 149, 335, 199},
                         {335, 199, 340, 204},
                         {340, 204, 330, 214},
                         {330, 214, 340, 224},
                         {340, 224, 330, 234},
                         {330, 234, 340, 244},
                         {340, 244, 330, 254},
                         {330, 254, 335, 259},
                         {335, 259, 335, 309},
                         {325, 310, 345, 310},
                         {328, 315, 342, 315},
                         {331, 320, 339, 320}},
                        {{147, 150, 3}, {413, 150, 3}, {335, 150, 2}},
                        {{10, 16, "In"}, {8, 29, "C1"}, {15, 40, "R1"}, {10, 55, "Out"}}};

// A low pass section, R1 with C1 to ground at x 290, feeds a high pass section, C2 with R2 to
// ground at x 395.
const Picture kBandPass{
    "3",
    {{150, 150, 180, 150}, {180, 150, 185, 145}, {185, 145, 195, 155}, {195, 155, 205, 145},
     {205, 145, 215, 155}, {215, 155, 225, 145}, {225, 145, 235, 155}, {235, 155, 240, 150},
     {240, 150, 340, 150}, {340, 140, 340, 160}, {345, 140, 345, 160}, {345, 150, 445, 150},
     {290, 149, 290, 199}, {280, 199, 300, 199}, {280, 204, 300, 204}, {290, 204, 290, 254},
     {280, 254, 300, 254}, {283, 259, 297, 259}, {286, 264, 294, 264}, {395, 149, 395, 179},
     {395, 179, 400, 184}, {400, 184, 390, 194}, {390, 194, 400, 204}, {400, 204, 390, 214},
     {390, 214, 400, 224}, {400, 224, 390, 234}, {390, 234, 395, 239}, {395, 239, 395, 269},
     {385, 269, 405, 269}, {388, 274, 402, 274}, {391, 279, 399, 279}},
    {{147, 150, 3}, {448, 150, 3}, {290, 150, 2}, {395, 150, 2}},
    {{8, 27, "R1"},
     {8, 43, "C2"},
     {13, 33, "C1"},
     {14, 47, "R2"},
     {10, 16, "In"},
     {10, 58, "Out"}}};

// Two branches join the junctions at x 170 and 485: R1 and R2 along y 150 with C3 to ground
// between them, and C1 and C2 below with R3 to ground. The lead of C3 has to cross the lower
// branch, so it is listed as two lines, ending at y 215 and resuming at 225.
const Picture kNotch{
    "4",
    {{120, 150, 220, 150}, {220, 150, 225, 145}, {225, 145, 235, 155}, {235, 155, 245, 145},
     {245, 145, 255, 155}, {255, 155, 265, 145}, {265, 145, 275, 155}, {275, 155, 280, 150},
     {280, 150, 380, 150}, {380, 150, 385, 145}, {385, 145, 395, 155}, {395, 155, 405, 145},
     {405, 145, 415, 155}, {415, 155, 425, 145}, {425, 145, 435, 155}, {435, 155, 440, 150},
     {440, 150, 540, 150}, {170, 149, 170, 219}, {170, 219, 240, 219}, {240, 210, 240, 230},
     {245, 210, 245, 230}, {365, 219, 365, 249}, {365, 249, 370, 254}, {370, 254, 360, 264},
     {360, 264, 370, 274}, {370, 274, 360, 284}, {360, 284, 370, 294}, {370, 294, 360, 304},
     {360, 304, 365, 309}, {365, 309, 365, 339}, {355, 339, 375, 339}, {358, 344, 372, 344},
     {361, 349, 369, 349}, {245, 220, 400, 220}, {400, 210, 400, 230}, {405, 210, 405, 230},
     {405, 220, 485, 220}, {485, 220, 485, 149}, {300, 149, 300, 215}, {300, 225, 300, 275},
     {290, 275, 310, 275}, {290, 280, 310, 280}, {300, 280, 300, 330}, {290, 330, 310, 330},
     {293, 335, 307, 335}, {296, 340, 304, 340}},
    {{117, 150, 3}, {543, 150, 3}, {170, 150, 2}, {365, 220, 2}, {485, 150, 2}, {300, 150, 2}},
    {{9, 31, "R1"},
     {9, 52, "R2"},
     {13, 31, "C1"},
     {13, 51, "C2"},
     {18, 35, "C3"},
     {18, 48, "R3"},
     {10, 12, "In"},
     {10, 70, "Out"}}};

// The pixel test visits only the pictures listed here, so a new kind needs an entry.
const Picture* const kPictures[] = {&kLowPass, &kHighPass, &kBandPass, &kNotch};

// Gives -1, 0 or 1, the step per pixel along one axis.
int signOf(int v) {
  return (v > 0) - (v < 0);
}

// Walks from the first end to the second, one pixel at a time. From 200,150 to 205,145 the step is
// +1,-1 and yields six pixels, both ends included.
std::set<Pixel> pixelsOf(const Segment& line) {
  std::set<Pixel> out;
  const int dx = signOf(line.x2 - line.x1);
  const int dy = signOf(line.y2 - line.y1);
  for (int x = line.x1, y = line.y1;; x += dx, y += dy) {
    out.emplace(x, y);
    // This is the only way out of the loop: x and y must arrive in the same step, which any other
    // slope would miss.
    if (x == line.x2 && y == line.y2) break;
  }
  return out;
}

// The pixels of a terminal (radius 3) or a junction (radius 2), mirrored into all quadrants.
std::set<Pixel> pixelsOf(const Ring& ring) {
  // One quadrant of the outline, as offsets from the centre. Mirroring makes 16 pixels for radius
  // 3 and 12 for radius 2; the centre is never among them.
  const std::vector<Pixel> offsets =
      ring.radius == 3 ? std::vector<Pixel>{{0, 3}, {3, 0}, {1, 3}, {3, 1}, {2, 2}}
                       : std::vector<Pixel>{{0, 2}, {2, 0}, {1, 2}, {2, 1}};
  std::set<Pixel> out;
  for (const auto& [ox, oy] : offsets) {
    for (const int sx : {-1, 1}) {
      // An offset of 0 gives the same pixel for both signs, and the set keeps it once.
      for (const int sy : {-1, 1}) out.emplace(ring.x + sx * ox, ring.y + sy * oy);
    }
  }
  return out;
}

// Tells whether a pixel belongs to a label's cells, blank parts of the glyphs included. "Out" at
// row 10, column 55 covers x 432 to 455 and y 144 to 159; the right and bottom limits are
// exclusive.
bool inLabelBlock(const Picture& picture, int x, int y) {
  for (const Label& label : picture.labels) {
    const int left = (label.column - 1) * 8;
    const int top = (label.row - 1) * 16;
    const int width = 8 * static_cast<int>(label.text.size());
    if (x >= left && x < left + width && y >= top && y < top + 16) return true;
  }
  return false;
}

// Draws schematics on a fake platform and checks the live screen against the tables above, or
// against an earlier copy of itself.
class SchematicTest : public ::testing::Test {
 protected:
  // Nothing is reset between calls, so a test that draws several kinds also shows that each
  // schematic fully replaces the one before. No keys are queued, as this stage does not wait.
  void draw(const char* menuEntry) {
    session.state.kind = kindOfMenuValue(numericValue(menuEntry));
    drawSchematic(session);
  }

  testing::FakePlatform platform;
  Console console{platform};
  Session session{console, {}, {}, testing::noFiles()};
  // A reference to the live screen: it follows every draw, and a test that compares before and
  // after must take a copy.
  ScreenModel& screen = console.screen();
};

TEST_F(SchematicTest, AnAbortedPassLeavesTheTextScreenAlone) {
  // Puts colours and text on the screen first, so that a stray clear or mode switch would change
  // something visible.
  console.setColors(15, 1);
  console.clearScreen();
  console.putText("ENTER FREQUENCY");
  const ScreenModel before = screen;
  session.state.abortFlag = "TRUE";
  draw("1");
  EXPECT_EQ(screen.mode, DisplayMode::text);
  EXPECT_EQ(screen.text, before.text);
  EXPECT_EQ(screen.pixels, before.pixels);
}

// Outside the label blocks every pixel is exactly what the kind's lines, rings and the frame
// make of the blue drawing area; the label blocks hold their glyphs, white on black.
TEST_F(SchematicTest, EachKindDrawsExactlyItsLinesRingsAndLabels) {
  for (const Picture* picture : kPictures) {
    SCOPED_TRACE(picture->menuEntry);
    draw(picture->menuEntry);
    ASSERT_EQ(screen.mode, DisplayMode::graphics);
    // The drawing colour must be left at white for whatever prints next.
    EXPECT_EQ(console.foreground(), 15);

    std::set<Pixel> white;
    // merge moves the pixels over from the temporary set and drops those already present, such as
    // shared corners and places where a ring touches its wire.
    for (const Segment& line : picture->lines) white.merge(pixelsOf(line));
    for (const Ring& ring : picture->rings) white.merge(pixelsOf(ring));
    for (int y = 0; y < kGraphicsHeight; ++y) {
      for (int x = 0; x < kGraphicsWidth; ++x) {
        // The bounds after the first bracket cut the four edge lines down to a rectangle; without
        // them x 1 would count as frame above y 16 too.
        const bool frame = (x == 1 || x == 638 || y == 16 || y == 463) && x >= 1 && x <= 638 &&
                           y >= 16 && y <= 463;
        const bool area = x >= 2 && x <= 637 && y >= 17 && y <= 462;
        if (inLabelBlock(*picture, x, y)) {
          // Label pixels are skipped by the colour check below, so a wire hidden under a label
          // would go unnoticed; this makes sure that the table has none there.
          ASSERT_FALSE(white.contains({x, y}))
              << "a label covers a drawn pixel at " << x << "," << y;
          continue;
        }
        // Lines and frame win over the blue area, and whatever lies outside the frame is black,
        // including the 16 pixel lines at the top.
        const int expected = frame || white.contains({x, y}) ? 15 : area ? 1 : 0;
        // ASSERT stops at the first wrong pixel; with EXPECT a shifted picture could report up to
        // 307200 of them.
        ASSERT_EQ(screen.pixel(x, y), expected) << x << "," << y;
      }
    }
    for (const Label& label : picture->labels) {
      EXPECT_EQ(testing::graphicsTextAt(screen, label.row, label.column,
                                        static_cast<int>(label.text.size())),
                label.text);
      for (std::size_t i = 0; i < label.text.size(); ++i) {
        // The cast keeps codes above 127 from becoming negative indexes where char is signed.
        const Glyph& glyph = kGlyphs[static_cast<std::uint8_t>(label.text[i])];
        const int left = (label.column - 1 + static_cast<int>(i)) * 8;
        const int top = (label.row - 1) * 16;
        for (int y = 0; y < 16; ++y) {
          for (int x = 0; x < 8; ++x) {
            // Each glyph byte is one pixel line with its highest bit on the left: x 0 tests 0x80
            // and x 7 tests 0x01. Clear bits must be black, not the blue of the area.
            const int ink = (glyph[y] & (0x80 >> x)) ? 15 : 0;
            ASSERT_EQ(screen.pixel(left + x, top + y), ink) << label.text << " " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST_F(SchematicTest, TerminalsAndOutputLabelMoveWithTheKind) {
  const struct {
    const char* menuEntry;
    // Centres of the terminal rings. The wire starts or ends on the ring's edge: 147 + 3 = 150 and
    // 413 - 3 = 410 for the low pass.
    int inX, outX;
    int inColumn, outColumn;
  } cases[] = {
      {"1", 147, 413, 16, 55},
      {"2", 147, 413, 16, 55},
      {"3", 147, 448, 16, 58},
      {"4", 117, 543, 12, 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menuEntry);
    draw(c.menuEntry);
    for (const int x : {c.inX, c.outX}) {
      EXPECT_EQ(screen.pixel(x + 3, 150), 15);
      EXPECT_EQ(screen.pixel(x - 3, 150), 15);
      EXPECT_EQ(screen.pixel(x, 150), 1);  // a terminal is a ring, open in the middle
    }
    EXPECT_EQ(testing::graphicsTextAt(screen, 10, c.inColumn, 2), "In");
    EXPECT_EQ(testing::graphicsTextAt(screen, 10, c.outColumn, 3), "Out");
  }
}

TEST_F(SchematicTest, ResistorAndCapacitorSwapBetweenLowAndHighPass) {
  draw("1");
  EXPECT_EQ(testing::graphicsTextAt(screen, 8, 29, 2), "R1");
  EXPECT_EQ(testing::graphicsTextAt(screen, 13, 38, 2), "C1");
  EXPECT_EQ(screen.pixel(335, 254), 15);  // the lead ends on the first ground bar
  draw("2");
  EXPECT_EQ(testing::graphicsTextAt(screen, 8, 29, 2), "C1");
  EXPECT_EQ(testing::graphicsTextAt(screen, 15, 40, 2), "R1");
  // The low pass drawn just before had C1 here, so blanks show that the second drawing wiped it.
  EXPECT_EQ(testing::graphicsTextAt(screen, 13, 38, 2), "  ");
  EXPECT_EQ(screen.pixel(335, 309), 15);  // the lead ends one pixel above the first bar
  EXPECT_EQ(screen.pixel(335, 310), 15);
}

TEST_F(SchematicTest, TheNotchLeadOfC3CrossesTheLowerWireWithAGap) {
  draw("4");
  // The gap is nine pixels high, four blue ones on each side of the wire at y 220, so the crossing
  // cannot be taken for a junction.
  for (int y = 216; y <= 224; ++y) {
    EXPECT_EQ(screen.pixel(300, y), y == 220 ? 15 : 1) << y;
  }
  EXPECT_EQ(screen.pixel(300, 215), 15);
  EXPECT_EQ(screen.pixel(300, 225), 15);
  // x 239 is the last pixel before the left plate of C1 and x 246 the first after its right plate.
  EXPECT_EQ(screen.pixel(239, 219), 15);  // the wire from the left junction at y 219 ...
  EXPECT_EQ(screen.pixel(239, 220), 1);
  EXPECT_EQ(screen.pixel(246, 219), 1);  // ... and the one beyond C1 at y 220
  EXPECT_EQ(screen.pixel(246, 220), 15);
}

TEST_F(SchematicTest, TheKindIsTheValueOfTheMenuEntry) {
  draw("1");
  // auto makes a copy here, which the next draw would otherwise overwrite.
  const auto typedAsOne = screen.pixels;
  draw("1.0");
  EXPECT_EQ(screen.pixels, typedAsOne);
  // A leading blank must not change the number read, just as the decimal point in "1.0" does not.
  draw(" 1");
  EXPECT_EQ(screen.pixels, typedAsOne);
}

}  // namespace
}  // namespace tolvanek
