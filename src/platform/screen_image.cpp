/*
 * Turns the screen model into colour numbers, one byte a pixel, and those into RGB. renderScreen
 * chooses by mode: graphics pixels are copied as they are, while text cells go through
 * drawTextScreen, which blends ink and paper eight pixels at a time with a mask table built at
 * compile time. toRgb takes either result.
 */
#include "platform/screen_image.h"

#include <cstring>

#include "console/glyphs.h"

namespace tolvanek {
namespace {

// Each byte of a glyph row as its eight pixels, 0xFF where the ink shows (bit 7 leftmost), so
// that a cell row is drawn as one eight-byte blend of ink and paper.
using RowMask = std::array<std::uint8_t, kCellWidth>;
// Row byte 0x81 becomes FF 00 00 00 00 00 00 FF in memory order, leftmost pixel first.
constexpr std::array<RowMask, 256> kRowMasks = [] {
  std::array<RowMask, 256> masks{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int x = 0; x < kCellWidth; ++x) {
      if (bits & (0x80 >> x)) masks[bits][x] = 0xFF;
    }
  }
  return masks;
}();

// The multiplication copies the value into all eight bytes without carries: 0x0E gives
// 0x0E0E0E0E0E0E0E0E.
std::uint64_t everyByte(std::uint8_t value) {
  return 0x0101010101010101ull * value;
}

}  // namespace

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
  return {kGraphicsWidth, kGraphicsHeight, {screen.pixels.begin(), screen.pixels.end()}};
}

void drawTextScreen(const ScreenModel& screen, bool blinkOn, std::uint8_t* pixels) {
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const TextCell& cell = screen.cell(row, column);
      const Glyph& glyph = kGlyphs[cell.code];
      const std::uint64_t ink = everyByte(static_cast<std::uint8_t>(foregroundOf(cell.attribute)));
      const std::uint64_t paper =
          everyByte(static_cast<std::uint8_t>(backgroundOf(cell.attribute)));
      const bool inkShown = blinkOn || !blinksOf(cell.attribute);
      for (int y = 0; y < kCellHeight; ++y) {
        std::uint8_t* out = pixels +
                            static_cast<std::size_t>((row - 1) * kCellHeight + y) * kGraphicsWidth +
                            (column - 1) * kCellWidth;
        // A mask left at zero selects paper everywhere, so a blinking character vanishes while its
        // background stays.
        std::uint64_t mask = 0;
        if (inkShown) std::memcpy(&mask, kRowMasks[glyph[y]].data(), sizeof mask);
        const std::uint64_t eight = (ink & mask) | (paper & ~mask);
        // Mask and result both pass through memcpy in memory order, so the pixels come out alike
        // on little-endian and big-endian machines, and out need not be aligned.
        std::memcpy(out, &eight, sizeof eight);
      }
    }
  }
}

IndexedImage renderScreen(const ScreenModel& screen, bool blinkOn) {
  if (screen.mode == DisplayMode::graphics) return graphicsImage(screen);
  IndexedImage image;
  image.width = kGraphicsWidth;
  image.height = kTextRows * kCellHeight;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  drawTextScreen(screen, blinkOn, image.pixels.data());
  return image;
}

std::vector<std::uint8_t> toRgb(const IndexedImage& image) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (std::uint8_t colour : image.pixels) {
    // Keeping the low four bits holds the index within the palette's 16 entries, whatever the byte
    // contains.
    const Rgb& c = kPalette[colour & 0x0F];
    rgb.insert(rgb.end(), {c.red, c.green, c.blue});
  }
  return rgb;
}

}  // namespace tolvanek
