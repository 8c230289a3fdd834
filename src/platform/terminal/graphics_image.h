// The graphics screen as a picture, for terminals that show sixel, kitty or iTerm2 images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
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
// over `columns` x rows.size() cells of `cellWidth` x `cellHeight` terminal pixels. Cells
// smaller than 8 x 16 reduce the picture (6 x 12 to three quarters, 4 x 8 to half) so that
// one-pixel lines stay: a terminal pixel standing for several screen pixels takes the colour
// of any of them that differs from the cell's paper (the colour most of its pixels have).
std::string encodeGraphicsImage(const ScreenModel& screen, ImageProtocol protocol, int columns,
                                const std::vector<int>& rows, int cellWidth, int cellHeight);

// The same for the `columns` columns from `firstColumn` on only. In a sixel picture each
// cell's terminal pixels depend on that cell's pixels alone, so that a part sent on its own
// over a picture shows exactly what a whole new picture would show there.
std::string encodeGraphicsCells(const ScreenModel& screen, ImageProtocol protocol,
                                const std::vector<int>& rows, int firstColumn, int columns,
                                int cellWidth, int cellHeight);

// The smallest block of cells that holds every 8 x 16 block whose pixels differ between
// two pictures of the same text rows (each 16 rows of 640 pixels under the one before):
// indexes into those rows (from 0) and columns (from 1). Empty when nothing differs.
struct CellBlock {
  std::size_t firstRow = 0;
  std::size_t rows = 0;
  int firstColumn = 1;
  int columns = 0;
  bool empty() const { return rows == 0; }
};
CellBlock changedCells(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after);

// Whether a primary device attributes answer ("ESC [ ? 63 ; 1 ; 4 c") offers sixels (4).
bool answerOffersSixels(const std::string& answer);

}  // namespace tolvanek
