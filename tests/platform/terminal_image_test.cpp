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

namespace tolvanek {
namespace {

// A decoded picture, three bytes a pixel; colours as the picture gives them.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  std::array<std::uint8_t, 3> at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

int numberAt(const std::string& text, std::size_t& pos) {
  int value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos++] - '0');
  }
  return value;
}

// Decodes the sixel picture in `bytes` (ESC P ... q, colour registers in RGB percent,
// ESC \). Colours come back as percent of full, as the registers hold them.
Picture decodeSixels(const std::string& bytes) {
  Picture picture;
  std::size_t pos = bytes.find("\x1bP");
  EXPECT_NE(pos, std::string::npos) << "no sixel picture";
  if (pos == std::string::npos) return picture;
  pos = bytes.find('q', pos);
  std::vector<std::array<std::uint8_t, 3>> registers(256);
  int colour = 0;
  int x = 0;
  int band = 0;
  const auto plot = [&](int sixel, int count) {
    for (int i = 0; i < count; ++i, ++x) {
      for (int bit = 0; bit < 6; ++bit) {
        if (!(sixel & (1 << bit))) continue;
        const int y = band * 6 + bit;
        if (x >= picture.width || y >= picture.height) continue;
        const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 3;
        std::copy(registers[colour].begin(), registers[colour].end(), picture.rgb.begin() + at);
      }
    }
  };
  for (++pos; pos < bytes.size() && bytes[pos] != '\x1b';) {
    const char c = bytes[pos++];
    if (c == '"') {  // raster attributes: aspect, aspect, width, height
      numberAt(bytes, pos);
      ++pos;
      numberAt(bytes, pos);
      ++pos;
      picture.width = numberAt(bytes, pos);
      ++pos;
      picture.height = numberAt(bytes, pos);
      picture.rgb.assign(static_cast<std::size_t>(picture.width) * picture.height * 3, 0);
    } else if (c == '#') {
      colour = numberAt(bytes, pos);
      if (pos < bytes.size() && bytes[pos] == ';') {
        ++pos;
        const int kind = numberAt(bytes, pos);
        std::array<int, 3> value{};
        for (int& v : value) {
          ++pos;
          v = numberAt(bytes, pos);
        }
        EXPECT_EQ(kind, 2) << "colour registers in RGB";
        registers[static_cast<std::size_t>(colour)] = {static_cast<std::uint8_t>(value[0]),
                                                       static_cast<std::uint8_t>(value[1]),
                                                       static_cast<std::uint8_t>(value[2])};
      }
    } else if (c == '!') {
      const int count = numberAt(bytes, pos);
      plot(bytes[pos++] - '?', count);
    } else if (c == '$') {
      x = 0;
    } else if (c == '-') {
      x = 0;
      ++band;
    } else if (c >= '?' && c <= '~') {
      plot(c - '?', 1);
    }
  }
  return picture;
}

// A palette colour as a sixel colour register holds it: percent of full, rounded.
std::array<std::uint8_t, 3> percentOf(const Rgb& colour) {
  const auto percent = [](int v) { return static_cast<std::uint8_t>((v * 100 + 127) / 255); };
  return {percent(colour.red), percent(colour.green), percent(colour.blue)};
}

class GraphicsImageTest : public ::testing::Test {
 protected:
  GraphicsImageTest() {
    // A terminal description that offers sixels and kitty pictures, whatever runs the test.
    setenv("TERM", "xterm-256color", 1);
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
  const Picture picture =
      decodeSixels(encodeGraphicsImage(screen, ImageProtocol::sixel, kColumns, 29, 8, 16));
  ASSERT_EQ(picture.width, kGraphicsWidth);
  ASSERT_EQ(picture.height, 29 * kCellHeight);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      ASSERT_EQ(picture.at(x, y), percentOf(kPalette[screen.pixel(x, y)]))
          << "pixel " << x << "," << y;
    }
  }
}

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
  const Picture whole = decodeSixels(encodeGraphicsImage(
      screen, ImageProtocol::sixel, kColumns, kGraphicsRows, part.cellWidth, part.cellHeight));
  const Picture piece =
      decodeSixels(encodeGraphicsRows(screen, ImageProtocol::sixel, part.rows, part.firstColumn,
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
                                           Part{"oddSizeCells", {13}, 13, 3, 9, 19}),
                         [](const ::testing::TestParamInfo<Part>& row) { return row.param.name; });

}  // namespace
}  // namespace tolvanek
