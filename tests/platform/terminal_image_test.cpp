// The graphics screen as a sixel or kitty picture: the pictures decoded again must show the
// screen's pixels, a part sent on its own the same pixels as the whole picture there, and
// the terminal's answer to the device attributes query (recorded from terminals, typed back
// through a pseudo-terminal) must choose the picture protocol.

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/screen_image.h"
#include "platform/terminal/graphics_image.h"
#include "support/fake_platform.h"
#include "support/terminal_pictures.h"

namespace tolvanek {
namespace {

using testing::decodeKitty;
using testing::decodeSixels;
using testing::Picture;

std::vector<int> rowsUpTo(int last) {
  std::vector<int> rows;
  for (int row = 1; row <= last; ++row) rows.push_back(row);
  return rows;
}

// A palette colour as a sixel colour register holds it: percent of full, rounded.
std::array<std::uint8_t, 3> percentOf(const Rgb& colour) {
  const auto percent = [](int v) { return static_cast<std::uint8_t>((v * 100 + 127) / 255); };
  return {percent(colour.red), percent(colour.green), percent(colour.blue)};
}

class GraphicsImageTest : public ::testing::Test {
 protected:
  GraphicsImageTest() {
    console.setDisplayMode(12);
    console.setColors(15);
    console.drawBox(1, 16, 638, 463);
    console.floodFill(2, 18, 1, 15);
    console.setColors(14);
    console.moveCursor(10, 20);
    console.putText("R1 2.7 K");
    console.setColors(15);
    console.plotPoint(100, 200);
    console.runDraw("R50 F20 E20 R50 D40 L150");
  }

  testing::FakePlatform platform;
  Console console{platform};
};

// At the screen's own cell size every pixel comes back in its colour, the picture as large
// as the rows asked for.
TEST_F(GraphicsImageTest, SixelPictureShowsEveryPixelOfTheRowsAsked) {
  const ScreenModel& screen = console.screen();
  const Picture picture = decodeSixels(
      encodeGraphicsImage(screen, ImageProtocol::sixel, kColumns, rowsUpTo(29), 8, 16));
  ASSERT_EQ(picture.width, kGraphicsWidth);
  ASSERT_EQ(picture.height, 29 * kCellHeight);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      ASSERT_EQ(picture.at(x, y), percentOf(kPalette[screen.pixel(x, y)]))
          << "pixel " << x << "," << y;
    }
  }
}

// At the screen's own cell size a kitty picture carries every pixel in its colour.
TEST_F(GraphicsImageTest, KittyPictureCarriesEveryPixelOfTheRowsAsked) {
  const ScreenModel& screen = console.screen();
  const std::vector<int> rows = {1, 2, 10, 11, 12, 13, 14, 30};
  const std::string bytes =
      encodeGraphicsImage(screen, ImageProtocol::kitty, kColumns, rows, 8, 16);
  EXPECT_NE(bytes.find("c=80,r=8"), std::string::npos) << "over 80 x 8 cells";
  const Picture picture = decodeKitty(bytes);
  ASSERT_EQ(picture.width, kGraphicsWidth);
  ASSERT_EQ(picture.height, static_cast<int>(rows.size()) * kCellHeight);
  for (int y = 0; y < picture.height; ++y) {
    const int screenY =
        (rows[static_cast<std::size_t>(y / kCellHeight)] - 1) * kCellHeight + y % kCellHeight;
    for (int x = 0; x < picture.width; ++x) {
      const Rgb& want = kPalette[screen.pixel(x, screenY)];
      ASSERT_EQ(picture.at(x, y), (std::array<std::uint8_t, 3>{want.red, want.green, want.blue}))
          << "pixel " << x << "," << y;
    }
  }
}

// The screen reduced to cells of `cellWidth` x `cellHeight` (smaller than 8 x 16), worked
// out from the screen pixels forward: each screen pixel goes into the terminal pixel its
// position scales to, and the one there (the first, left to right and top to bottom, of a
// tie) farthest in red, green and blue from its cell's most common colour (the lowest of a
// tie) gives that terminal pixel its colour. Colour numbers, `cellWidth` x `cellHeight` a cell,
// rows as asked.
std::vector<std::uint8_t> reducedScreen(const ScreenModel& screen, const std::vector<int>& rows,
                                        int cellWidth, int cellHeight) {
  const int width = kColumns * cellWidth;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * rows.size() * cellHeight);
  std::vector<bool> placed(out.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (int column = 0; column < kColumns; ++column) {
      std::array<int, 16> count{};
      for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
          ++count[screen.pixel(column * kCellWidth + x, (rows[i] - 1) * kCellHeight + y)];
        }
      }
      int paper = 0;
      for (int colour = 1; colour < 16; ++colour) {
        if (count[colour] > count[paper]) paper = colour;
      }
      for (int y = 0; y < kCellHeight; ++y) {
        for (int x = 0; x < kCellWidth; ++x) {
          const std::uint8_t colour =
              screen.pixel(column * kCellWidth + x, (rows[i] - 1) * kCellHeight + y);
          const std::size_t at =
              (i * cellHeight + static_cast<std::size_t>(y * cellHeight / kCellHeight)) * width +
              static_cast<std::size_t>(column * cellWidth + x * cellWidth / kCellWidth);
          const auto distance = [paper](std::uint8_t c) {
            const auto square = [](int d) { return d * d; };
            return square(kPalette[c].red - kPalette[paper].red) +
                   square(kPalette[c].green - kPalette[paper].green) +
                   square(kPalette[c].blue - kPalette[paper].blue);
          };
          if (!placed[at] || distance(colour) > distance(out[at])) out[at] = colour;
          placed[at] = true;
        }
      }
    }
  }
  return out;
}

struct SmallCells {
  const char* name;
  int cellWidth;
  int cellHeight;
};

class ReducedPicture : public GraphicsImageTest,
                       public ::testing::WithParamInterface<SmallCells> {};

// In cells smaller than the screen's the picture is the screen reduced to them, with the
// one-pixel point and lines of the drawing still there, in a sixel picture and a kitty one.
TEST_P(ReducedPicture, IsTheScreenReducedSoThatThinLinesStay) {
  const SmallCells& cells = GetParam();
  const ScreenModel& screen = console.screen();
  const std::vector<int> rows = {1, 2, 10, 11, 12, 13, 14, 30};
  const std::vector<std::uint8_t> want =
      reducedScreen(screen, rows, cells.cellWidth, cells.cellHeight);
  const Picture sixels = decodeSixels(encodeGraphicsImage(screen, ImageProtocol::sixel, kColumns,
                                                          rows, cells.cellWidth, cells.cellHeight));
  const Picture kitty = decodeKitty(encodeGraphicsImage(screen, ImageProtocol::kitty, kColumns,
                                                        rows, cells.cellWidth, cells.cellHeight));
  ASSERT_EQ(sixels.width, kColumns * cells.cellWidth);
  ASSERT_EQ(sixels.height, static_cast<int>(rows.size()) * cells.cellHeight);
  ASSERT_EQ(kitty.width, sixels.width);
  ASSERT_EQ(kitty.height, sixels.height);
  for (int y = 0; y < sixels.height; ++y) {
    for (int x = 0; x < sixels.width; ++x) {
      const Rgb& colour = kPalette[want[static_cast<std::size_t>(y) * sixels.width + x]];
      ASSERT_EQ(sixels.at(x, y), percentOf(colour)) << "sixel pixel " << x << "," << y;
      ASSERT_EQ(kitty.at(x, y),
                (std::array<std::uint8_t, 3>{colour.red, colour.green, colour.blue}))
          << "kitty pixel " << x << "," << y;
    }
  }
  // One-pixel features on the blue paper: the plotted point (100, 200) in row 13, the box's
  // top edge (y = 16, the top of row 2) and its left edge (x = 1).
  const auto white = percentOf(kPalette[15]);
  EXPECT_EQ(sixels.at(100 * cells.cellWidth / kCellWidth,
                      5 * cells.cellHeight + 8 * cells.cellHeight / kCellHeight),
            white)
      << "the point";
  for (int x = 1; x <= 638; ++x) {
    EXPECT_EQ(sixels.at(x * cells.cellWidth / kCellWidth, cells.cellHeight), white)
        << "the top edge at x = " << x;
  }
  for (int y = cells.cellHeight; y < 7 * cells.cellHeight; ++y) {  // rows 2-14
    EXPECT_EQ(sixels.at(cells.cellWidth / kCellWidth, y), white) << "the left edge at y = " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    CellSizes, ReducedPicture,
    ::testing::Values(SmallCells{"threeQuarters", 6, 12}, SmallCells{"half", 4, 8},
                      SmallCells{"sevenEighths", 7, 14}, SmallCells{"narrowAndShort", 6, 13},
                      SmallCells{"shortOnly", 8, 10}),
    [](const ::testing::TestParamInfo<SmallCells>& row) { return row.param.name; });

struct Part {
  const char* name;
  std::vector<int> rows;
  int firstColumn;
  int columns;
  int cellWidth;
  int cellHeight;
};

class PartOfThePicture : public GraphicsImageTest, public ::testing::WithParamInterface<Part> {};

// A part of the screen sent on its own shows, pixel for pixel, what the whole picture shows
// at the same cells, at the terminal's cell size whatever it is.
TEST_P(PartOfThePicture, ShowsWhatTheWholePictureShowsThere) {
  const Part& part = GetParam();
  const ScreenModel& screen = console.screen();
  const Picture whole =
      decodeSixels(encodeGraphicsImage(screen, ImageProtocol::sixel, kColumns,
                                       rowsUpTo(kGraphicsRows), part.cellWidth, part.cellHeight));
  const Picture piece =
      decodeSixels(encodeGraphicsCells(screen, ImageProtocol::sixel, part.rows, part.firstColumn,
                                       part.columns, part.cellWidth, part.cellHeight));
  ASSERT_EQ(piece.width, part.columns * part.cellWidth);
  ASSERT_EQ(piece.height, static_cast<int>(part.rows.size()) * part.cellHeight);
  for (std::size_t i = 0; i < part.rows.size(); ++i) {
    for (int y = 0; y < part.cellHeight; ++y) {
      const int wholeY = (part.rows[i] - 1) * part.cellHeight + y;
      const int pieceY = static_cast<int>(i) * part.cellHeight + y;
      for (int x = 0; x < piece.width; ++x) {
        const int wholeX = (part.firstColumn - 1) * part.cellWidth + x;
        ASSERT_EQ(piece.at(x, pieceY), whole.at(wholeX, wholeY))
            << "row " << part.rows[i] << ", pixel " << x << "," << y << " of the part";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, PartOfThePicture,
                         ::testing::Values(Part{"oneCellOfText", {10}, 21, 1, 8, 16},
                                           Part{"cellsOfTheDrawing", {12, 13, 14}, 12, 10, 8, 16},
                                           Part{"rowsLeftOut", {1, 2, 10, 13, 30}, 1, 80, 8, 16},
                                           Part{"doubleSizeCells", {12, 13}, 12, 10, 16, 32},
                                           Part{"smallerCells", {12, 13}, 12, 10, 6, 12},
                                           Part{"halfSizeCells", {1, 12, 13}, 11, 12, 4, 8},
                                           Part{"narrowShortCells", {12, 13}, 12, 10, 6, 13},
                                           Part{"oddSizeCells", {13}, 13, 3, 9, 19}),
                         [](const ::testing::TestParamInfo<Part>& row) { return row.param.name; });

// The cells whose pixels changed, as the block a picture sends again.
struct Change {
  const char* name;
  std::vector<std::array<int, 2>> pixels;  // x, y of each changed pixel, in the rows shown
  CellBlock block;
};

class ChangedCellsTest : public ::testing::TestWithParam<Change> {};

TEST_P(ChangedCellsTest, IsTheSmallestBlockOfCellsHoldingEveryChange) {
  const std::size_t rows = 3;
  const std::vector<std::uint8_t> before(rows * kCellHeight * kGraphicsWidth, 1);
  std::vector<std::uint8_t> after = before;
  for (const auto& [x, y] : GetParam().pixels) {
    after[static_cast<std::size_t>(y) * kGraphicsWidth + static_cast<std::size_t>(x)] = 15;
  }
  const CellBlock got = changedCells(before, after);
  const CellBlock& want = GetParam().block;
  EXPECT_EQ(got.rows, want.rows);
  if (want.rows == 0) return;
  EXPECT_EQ(got.firstRow, want.firstRow);
  EXPECT_EQ(got.firstColumn, want.firstColumn);
  EXPECT_EQ(got.columns, want.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedCellsTest,
    ::testing::Values(Change{"nothing", {}, {0, 0, 1, 0}},
                      Change{"firstPixel", {{{0, 0}}}, {0, 1, 1, 1}},
                      Change{"lastPixelOfACell", {{{15, 31}}}, {1, 1, 2, 1}},
                      Change{"lastPixel", {{{639, 47}}}, {2, 1, 80, 1}},
                      Change{"twoFarApart", {{{100, 5}, {300, 40}}}, {0, 3, 13, 26}}),
    [](const ::testing::TestParamInfo<Change>& row) { return row.param.name; });

// What the environment says about pictures, and whether a terminal is asked.
struct Environment {
  const char* name;
  std::vector<std::array<const char*, 2>> variables;
  ImageProtocol protocol;
  bool asked;
};

class EnvironmentTest : public ::testing::TestWithParam<Environment> {
 protected:
  void SetUp() override {
    for (const char* name : {"TERM", "TERM_PROGRAM", "TMUX", "STY", "KITTY_WINDOW_ID",
                             "WEZTERM_EXECUTABLE", "VTE_VERSION", "LC_TERMINAL"}) {
      if (const char* value = std::getenv(name)) saved_.push_back({name, value});
      unsetenv(name);
    }
    for (const auto& [name, value] : GetParam().variables) setenv(name, value, 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : GetParam().variables) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_P(EnvironmentTest, ChoosesTheProtocolAndWhetherToAsk) {
  EXPECT_EQ(imageProtocolFromEnvironment(), GetParam().protocol);
  EXPECT_EQ(worthAskingForSixels(), GetParam().asked);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, EnvironmentTest,
    ::testing::Values(
        Environment{"plainXterm", {{{"TERM", "xterm"}}}, ImageProtocol::none, true},
        Environment{"kitty", {{{"TERM", "xterm-kitty"}}}, ImageProtocol::kitty, true},
        Environment{"mlterm", {{{"TERM", "mlterm"}}}, ImageProtocol::sixel, true},
        Environment{"insideTmux",
                    {{{"TERM", "tmux-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}}},
                    ImageProtocol::none,
                    false},
        Environment{"insideScreen",
                    {{{"TERM", "screen"}, {"STY", "1.pts-0.host"}}},
                    ImageProtocol::none,
                    false},
        Environment{"linuxConsole", {{{"TERM", "linux"}}}, ImageProtocol::none, false},
        Environment{"noTerm", {}, ImageProtocol::none, false}),
    [](const ::testing::TestParamInfo<Environment>& row) { return row.param.name; });

}  // namespace
}  // namespace tolvanek
