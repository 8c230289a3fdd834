// The 8 x 16 glyphs of the 256 code page 437 codes, generated at build time from the
// Unifont hex file. Row 0 is the top; bit 7 of a row byte is the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

namespace tolvanek {

using Glyph = std::array<std::uint8_t, 16>;
extern const std::array<Glyph, 256> kGlyphs;

// Whether pixel (x, y) of the glyph is ink: x from 0 at the left, y from 0 at the top.
constexpr bool glyphInk(const Glyph& glyph, int x, int y) {
  return (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
}

}  // namespace tolvanek
