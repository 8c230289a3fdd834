#include "platform/screen_image.h"

#include "console/glyphs.h"

namespace tolvanek {

const std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

IndexedImage graphicsImage(const ScreenModel& screen) {
  return {kGraphicsWidth, kGraphicsHeight, screen.pixels};
}

IndexedImage renderScreen(const ScreenModel& screen, bool blinkOn) {
  if (screen.mode == DisplayMode::graphics) return graphicsImage(screen);
  IndexedImage image;
  image.width = kGraphicsWidth;
  image.height = kTextRows * kCellHeight;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const TextCell& cell = screen.cell(row, column);
      const Glyph& glyph = kGlyphs[cell.code];
      const auto ink = static_cast<std::uint8_t>(foregroundOf(cell.attribute));
      const auto paper = static_cast<std::uint8_t>(backgroundOf(cell.attribute));
      const bool inkShown = blinkOn || !blinksOf(cell.attribute);
      for (int y = 0; y < kCellHeight; ++y) {
        std::uint8_t* out =
            &image.pixels[static_cast<std::size_t>((row - 1) * kCellHeight + y) * image.width +
                          (column - 1) * kCellWidth];
        for (int x = 0; x < kCellWidth; ++x) {
          out[x] = (inkShown && glyphInk(glyph, x, y)) ? ink : paper;
        }
      }
    }
  }
  return image;
}

std::vector<std::uint8_t> toRgb(const IndexedImage& image) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (std::uint8_t colour : image.pixels) {
    const Rgb& c = kPalette[colour & 0x0F];
    rgb.insert(rgb.end(), {c.red, c.green, c.blue});
  }
  return rgb;
}

}  // namespace tolvanek
