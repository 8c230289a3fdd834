#include "platform/program_icon.h"

#include "console/glyphs.h"

namespace tolvanek {
namespace {

constexpr std::uint8_t kBlue = 1;
constexpr std::uint8_t kYellow = 14;
constexpr std::uint8_t kWhite = 15;
constexpr std::uint8_t kBlack = 0;

class IconCanvas {
 public:
  explicit IconCanvas(int scale) : scale_(scale) {
    image_.width = image_.height = kIconSize * scale;
    image_.pixels.assign(static_cast<std::size_t>(image_.width) * image_.height, kBlue);
  }

  // One icon pixel, `scale` x `scale` image pixels.
  void dot(int x, int y, std::uint8_t colour) {
    for (int dy = 0; dy < scale_; ++dy) {
      for (int dx = 0; dx < scale_; ++dx) {
        const int px = x * scale_ + dx;
        const int py = y * scale_ + dy;
        image_.pixels[static_cast<std::size_t>(py) * image_.width + px] = colour;
      }
    }
  }

  // A frame of one-pixel lines `inset` pixels in from the edge.
  void frame(int inset, std::uint8_t colour) {
    for (int i = inset; i < kIconSize - inset; ++i) {
      dot(i, inset, colour);
      dot(i, kIconSize - 1 - inset, colour);
      dot(inset, i, colour);
      dot(kIconSize - 1 - inset, i, colour);
    }
  }

  // A glyph doubled in both directions, its top left at (x, y), with a black shadow below
  // and to the right, as the screens' panels have.
  void glyph(std::uint8_t code, int x, int y, std::uint8_t colour) {
    for (const auto& [offset, ink] : {std::pair{1, kBlack}, std::pair{0, colour}}) {
      const Glyph& rows = kGlyphs[code];
      for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 8; ++column) {
          if ((rows[row] & (0x80 >> column)) == 0) continue;
          for (int d = 0; d < 4; ++d)
            dot(x + 2 * column + d % 2 + offset, y + 2 * row + d / 2 + offset, ink);
        }
      }
    }
  }

  IndexedImage take() { return std::move(image_); }

 private:
  int scale_;
  IndexedImage image_;
};

}  // namespace

IndexedImage programIcon(int scale) {
  IconCanvas canvas(scale);
  canvas.frame(2, kYellow);
  canvas.frame(4, kYellow);
  canvas.glyph('R', 7, 8, kWhite);
  canvas.glyph('C', 24, 8, kYellow);
  return canvas.take();
}

}  // namespace tolvanek
