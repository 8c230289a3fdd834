// The graphics screen as a picture, for terminals that show sixel, kitty or iTerm2 images.
#pragma once

#include <cstdint>
#include <string>

#include "console/screen_model.h"

namespace tolvanek {

enum class ImageProtocol : std::uint8_t { none, sixel, kitty, iterm2 };

// The picture protocol the terminal on standard input and output understands: what its
// environment says (TERM, TERM_PROGRAM and the like), and for a terminal that may have been
// started with sixels but says nothing about them, its answer to the primary device
// attributes query. Call before curses takes the terminal over.
ImageProtocol detectImageProtocol();

// The bytes that show the top `rows` text rows of the graphics screen (all 30 of them, or
// fewer) at the cursor, stretched over `columns` x `rows` cells of `cellWidth` x `cellHeight`
// terminal pixels.
std::string encodeGraphicsImage(const ScreenModel& screen, ImageProtocol protocol, int columns,
                                int rows, int cellWidth, int cellHeight);

// Whether a primary device attributes answer ("ESC [ ? 63 ; 1 ; 4 c") offers sixels (4).
bool answerOffersSixels(const std::string& answer);

}  // namespace tolvanek
