// The screen as a person sees it: 8 x 16 glyph cells of the text screen, or the pixels of the
// graphics screen, in the 16-colour palette. Shared by the PNG dumps and the front ends.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/screen_model.h"

namespace tolvanek {

struct Rgb {
  std::uint8_t red, green, blue;
};

extern const std::array<Rgb, 16> kPalette;

// Colour numbers of every pixel of the shown screen: 640 x 400 for the text screen,
// 640 x 480 for the graphics screen. Blinking characters are drawn when `blinkOn`.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

IndexedImage renderScreen(const ScreenModel& screen, bool blinkOn = true);

// The text screen's 640 x 400 colour numbers written into `pixels`, row by row, whichever
// screen is shown: the one drawing of the glyphs behind renderScreen and the frames.
void drawTextScreen(const ScreenModel& screen, bool blinkOn, std::uint8_t* pixels);

// The 640 x 480 pixels of the graphics screen, whichever screen is shown.
IndexedImage graphicsImage(const ScreenModel& screen);

// The same expanded through the palette, three bytes per pixel.
std::vector<std::uint8_t> toRgb(const IndexedImage& image);

}  // namespace tolvanek
