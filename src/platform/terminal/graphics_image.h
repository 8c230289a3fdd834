// The graphics screen as a picture, for terminals that show sixel, kitty or iTerm2 images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen_model.h"

namespace tolvanek {

enum class ImageProtocol : std::uint8_t { none, sixel, kitty, iterm2 };

// The picture protocol the terminal's environment (TERM, TERM_PROGRAM and the like) says it
// understands.
ImageProtocol imageProtocolFromEnvironment();
// Whether a terminal whose environment says nothing about pictures is worth asking whether
// it shows sixels: not behind a multiplexer, whose answer would not be the terminal's.
bool worthAskingForSixels();

// The bytes that show the given text rows of the graphics screen (numbered from 1; all 30 of
// them, or fewer), each row's 16-pixel band under the one before, at the cursor, stretched
// over `columns` x rows.size() cells of `cellWidth` x `cellHeight` terminal pixels.
std::string encodeGraphicsImage(const ScreenModel& screen, ImageProtocol protocol, int columns,
                                const std::vector<int>& rows, int cellWidth, int cellHeight);

// Whether a primary device attributes answer ("ESC [ ? 63 ; 1 ; 4 c") offers sixels (4).
bool answerOffersSixels(const std::string& answer);

}  // namespace tolvanek
