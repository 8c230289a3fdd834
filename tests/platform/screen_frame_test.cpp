// The shown frame: the text screen between its black rows, the cursor, the blink phase and
// the whole-number placement of the frame in a window or page of any size.

#include "platform/screen_frame.h"

#include <gtest/gtest.h>

namespace tolvanek {
namespace {

std::uint8_t at(const IndexedImage& image, int x, int y) {
  return image.pixels[static_cast<std::size_t>(y) * image.width + x];
}

// A text screen of blanks in yellow on blue.
ScreenModel blueTextScreen() {
  ScreenModel screen;
  for (TextCell& cell : screen.text) cell = {' ', makeAttribute(14, 1)};
  return screen;
}

TEST(WindowFrame, TextScreenStandsBetweenFortyBlackRows) {
  ScreenModel screen = blueTextScreen();
  screen.cell(1, 1).code = 219;    // full block
  screen.cell(25, 80).code = 219;  // full block
  const IndexedImage frame = composeFrame(screen, {});
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 480);
  for (int x : {0, 639}) {
    EXPECT_EQ(at(frame, x, 0), 0);
    EXPECT_EQ(at(frame, x, 39), 0);
    EXPECT_EQ(at(frame, x, 440), 0);
    EXPECT_EQ(at(frame, x, 479), 0);
  }
  EXPECT_EQ(at(frame, 0, 40), 14);     // row 1, column 1: the block in yellow
  EXPECT_EQ(at(frame, 8, 40), 1);      // column 2: blue paper
  EXPECT_EQ(at(frame, 639, 439), 14);  // row 25, column 80
}

TEST(WindowFrame, GraphicsScreenFillsTheFrame) {
  ScreenModel screen;
  screen.mode = DisplayMode::graphics;
  screen.pixel(0, 0) = 4;
  screen.pixel(639, 479) = 12;
  const IndexedImage frame = composeFrame(screen, {});
  EXPECT_EQ(frame.pixels, std::vector<std::uint8_t>(screen.pixels.begin(), screen.pixels.end()));
}

struct CursorCase {
  const char* name;
  DisplayMode mode;
  CursorShape shape;
  int row;
  int column;
  int shownColumn;
  int top;
  int bottom;
};

void PrintTo(const CursorCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowCursor : public ::testing::TestWithParam<CursorCase> {};

// The cursor covers exactly its rows of the cell, on the text screen in the foreground
// colour of the cell, on the graphics screen inverting what is there.
TEST_P(WindowCursor, CoversItsRowsOfTheCell) {
  const CursorCase& c = GetParam();
  ScreenModel screen = blueTextScreen();
  screen.mode = c.mode;
  if (c.mode == DisplayMode::graphics) std::fill(screen.pixels.begin(), screen.pixels.end(), 2);
  screen.cursorShape = c.shape;
  screen.cursorRow = c.row;
  screen.cursorColumn = c.column;
  const IndexedImage without = composeFrame(screen, {true, false});
  const IndexedImage with = composeFrame(screen, {true, true});
  const int cellTop = (c.mode == DisplayMode::text ? kTextTop : 0) + (c.row - 1) * kCellHeight;
  const int cellLeft = (c.shownColumn - 1) * kCellWidth;
  // The graphics cursor inverts the green (2) pixels under it: every colour bit flipped.
  const std::uint8_t cursorColour = c.mode == DisplayMode::text ? 14 : 2 ^ 0x0F;
  for (int y = 0; y < with.height; ++y) {
    for (int x = 0; x < with.width; ++x) {
      const bool covered = x >= cellLeft && x < cellLeft + kCellWidth && y >= cellTop + c.top &&
                           y <= cellTop + c.bottom;
      ASSERT_EQ(at(with, x, y), covered ? cursorColour : at(without, x, y))
          << c.name << " at " << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, WindowCursor,
    ::testing::Values(
        CursorCase{"underline", DisplayMode::text, CursorShape::underline, 3, 10, 10, 13, 14},
        CursorCase{"halfBlock", DisplayMode::text, CursorShape::halfBlock, 25, 1, 1, 8, 15},
        CursorCase{"column81", DisplayMode::text, CursorShape::underline, 19, 81, 80, 13, 14},
        CursorCase{"graphics", DisplayMode::graphics, CursorShape::underline, 30, 81, 80, 13, 14},
        CursorCase{"graphicsInsert", DisplayMode::graphics, CursorShape::halfBlock, 1, 1, 1, 8,
                   15}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(WindowCursor, HiddenCursorDrawsNothing) {
  ScreenModel screen = blueTextScreen();
  screen.cursorShape = CursorShape::hidden;
  EXPECT_EQ(composeFrame(screen, {true, true}).pixels, composeFrame(screen, {true, false}).pixels);
  EXPECT_FALSE(blinks(screen));
  screen.cursorShape = CursorShape::underline;
  EXPECT_TRUE(blinks(screen));
}

TEST(WindowBlink, BlinkingCharactersVanishInTheOffPhase) {
  ScreenModel screen = blueTextScreen();
  EXPECT_FALSE(blinks(screen));
  screen.cell(5, 5) = {'A', makeAttribute(14 + 16, 1)};
  EXPECT_TRUE(blinks(screen));
  const IndexedImage on = composeFrame(screen, {true, true});
  const IndexedImage off = composeFrame(screen, {false, true});
  int inked = 0;
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      const int fx = 4 * kCellWidth + x;
      const int fy = kTextTop + 4 * kCellHeight + y;
      inked += at(on, fx, fy) == 14;
      EXPECT_EQ(at(off, fx, fy), 1);
    }
  }
  EXPECT_GT(inked, 0);
  // Blinking belongs to the text screen's cells; the graphics screen never blinks.
  screen.mode = DisplayMode::graphics;
  EXPECT_FALSE(blinks(screen));
}

// A frame composed again in place, after screens of the other mode, cursor and phase, holds
// nothing of them: the black rows too are black again after a graphics screen.
TEST(WindowFrame, FrameComposedInPlaceKeepsNothingOfTheLast) {
  ScreenModel text = blueTextScreen();
  text.cell(7, 7) = {'A', makeAttribute(14 + 16, 1)};
  text.cursorShape = CursorShape::halfBlock;
  text.cursorRow = 2;
  ScreenModel graphics;
  graphics.mode = DisplayMode::graphics;
  std::fill(graphics.pixels.begin(), graphics.pixels.end(), 9);
  graphics.cursorShape = CursorShape::underline;
  graphics.cursorRow = 30;
  const struct {
    const ScreenModel& screen;
    BlinkPhase phase;
  } sequence[] = {{graphics, {true, true}},  {text, {true, true}},  {text, {false, false}},
                  {graphics, {true, false}}, {text, {false, true}}, {graphics, {true, true}}};
  IndexedImage reused;
  for (std::size_t i = 0; i < std::size(sequence); ++i) {
    composeFrame(sequence[i].screen, sequence[i].phase, reused);
    const IndexedImage fresh = composeFrame(sequence[i].screen, sequence[i].phase);
    EXPECT_EQ(reused.width, fresh.width) << "screen " << i;
    EXPECT_EQ(reused.height, fresh.height) << "screen " << i;
    EXPECT_EQ(reused.pixels, fresh.pixels) << "screen " << i;
  }
}

struct PlacementCase {
  int width, height;
  PictureRect expected;
};

TEST(WindowPlacement, LargestWholeScaleCentred) {
  const PlacementCase cases[] = {
      {1280, 960, {0, 0, 1280, 960, 2}},       // the default window
      {1920, 1200, {320, 120, 1280, 960, 2}},  // a wide screen: black bars left and right
      {1279, 960, {319, 240, 640, 480, 1}},    // a pixel short of scale 2
      {640, 1400, {0, 460, 640, 480, 1}},      // tall: bars above and below
      {2560, 1440, {320, 0, 1920, 1440, 3}},
      {600, 400, {-20, -40, 640, 480, 1}},  // smaller than the frame: centred, never below 1
  };
  for (const PlacementCase& c : cases) {
    const PictureRect rect = placePicture(c.width, c.height);
    EXPECT_EQ(rect.x, c.expected.x) << c.width << "x" << c.height;
    EXPECT_EQ(rect.y, c.expected.y) << c.width << "x" << c.height;
    EXPECT_EQ(rect.width, c.expected.width) << c.width << "x" << c.height;
    EXPECT_EQ(rect.height, c.expected.height) << c.width << "x" << c.height;
    EXPECT_EQ(rect.scale, c.expected.scale) << c.width << "x" << c.height;
  }
}

// The window's scale on desktops of the sizes laptops and monitors have, less their panels.
TEST(WindowScale, LargestThatFitsTheDesktopUpToThree) {
  struct ScaleCase {
    std::optional<int> asked;
    int usableWidth, usableHeight;
    int scale;
    bool reduced;
  };
  const ScaleCase cases[] = {
      {std::nullopt, 1366, 740, 1, false},   // a 768-line laptop
      {std::nullopt, 1440, 870, 1, false},   // 900 lines: 960 rows would not fit
      {std::nullopt, 1920, 1050, 2, false},  // 1080 lines
      {std::nullopt, 1920, 1440, 3, false},  // exactly 3
      {std::nullopt, 3840, 2130, 3, false},  // never more than 3 unasked
      {std::nullopt, 600, 400, 1, false},    // smaller than the frame: still 1
      {4, 3840, 2130, 4, false},             // asked for and fitting
      {3, 1600, 1170, 2, true},              // too large: reduced, and said so
      {2, 1024, 740, 1, true},
      {1, 600, 400, 1, false},  // 1 is the least there is: no note
  };
  for (const ScaleCase& c : cases) {
    const WindowScale chosen = chooseWindowScale(c.asked, c.usableWidth, c.usableHeight);
    const std::string what = std::to_string(c.asked.value_or(0)) + " on " +
                             std::to_string(c.usableWidth) + "x" + std::to_string(c.usableHeight);
    EXPECT_EQ(chosen.scale, c.scale) << what;
    EXPECT_EQ(!chosen.note.empty(), c.reduced) << what;
  }
  EXPECT_EQ(chooseWindowScale(3, 1600, 1170).note,
            "tolvanek: --scale 3 makes a 1920 x 1440 window, larger than the desktop's "
            "1600 x 1170; using --scale 2");
}

}  // namespace
}  // namespace tolvanek
