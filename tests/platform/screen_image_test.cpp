// The screen as a picture: glyph cells of the text screen, blinking, graphics pixels.

#include "platform/screen_image.h"

#include <gtest/gtest.h>

#include "console/glyphs.h"

namespace tolvanek {
namespace {

TEST(ScreenImageTest, TextCellsAreGlyphsInTheirColours) {
  ScreenModel screen;
  screen.cell(2, 3) = TextCell{'A', makeAttribute(14, 1)};
  const IndexedImage image = renderScreen(screen);
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  const Glyph& glyph = kGlyphs['A'];
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::uint8_t want = (glyph[y] & (0x80 >> x)) ? 14 : 1;
      ASSERT_EQ(image.pixels[(16 + y) * 640 + 16 + x], want) << x << ", " << y;
    }
  }
  EXPECT_EQ(image.pixels[0], 0);  // a blank in grey on black
}

TEST(ScreenImageTest, BlinkingInkDisappearsInTheOffPhase) {
  ScreenModel screen;
  screen.cell(1, 1) = TextCell{219, makeAttribute(31, 4)};  // blinking bright white on red
  EXPECT_EQ(renderScreen(screen, true).pixels[0], 15);
  EXPECT_EQ(renderScreen(screen, false).pixels[0], 4);
}

TEST(ScreenImageTest, GraphicsScreenIsItsPixels) {
  ScreenModel screen;
  screen.mode = DisplayMode::graphics;
  screen.pixel(639, 479) = 9;
  const IndexedImage image = renderScreen(screen);
  EXPECT_EQ(image.height, 480);
  EXPECT_EQ(image.pixels.back(), 9);
  const std::vector<std::uint8_t> rgb = toRgb(image);
  EXPECT_EQ(rgb.size(), 640u * 480u * 3u);
  EXPECT_EQ(rgb[rgb.size() - 1], 0xFF);  // light blue 55 55 FF
  EXPECT_EQ(rgb[rgb.size() - 3], 0x55);
}

}  // namespace
}  // namespace tolvanek
