// Drawing the screen model into the terminal through curses: the text screen's cells, the
// graphics screen as a picture or as character cells, the cursor, and the notice shown when
// the terminal is too small. curses sends only the cells that changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/screen_model.h"
#include "platform/terminal/graphics_cells.h"
#include "platform/terminal/graphics_image.h"

namespace tolvanek {

// The colour pairs of the terminal, made as the screens need them.
class ColourPairs {
 public:
  ColourPairs();
  // The curses attributes and pair that show colour numbers `foreground` on `background`.
  void styleOf(int foreground, int background, unsigned& attributes, short& pair);

 private:
  bool colour_ = false;
  bool bright_ = false;  // 16 colours or more: 8-15 as the bright colours, not as bold
  std::array<short, 256> pairs_{};
  int nextPair_ = 1;
};

class ScreenDrawing {
 public:
  explicit ScreenDrawing(ImageProtocol protocol);

  // Brings the terminal up to date with `screen`. With `repaint` the terminal's contents are
  // taken as unknown (after a resize) and everything is sent again.
  void draw(const ScreenModel& screen, bool repaint);
  // The last draw showed the notice that the terminal is too small, not the screen.
  bool showsNotice() const { return showsNotice_; }

 private:
  void drawNotice(int height, int width, int rowsNeeded);
  void drawTextScreen(const ScreenModel& screen, int top, int left);
  void drawGraphicsCells(const ScreenModel& screen, int top, int left, int firstRow);
  void drawBlankArea(int top, int left, int rows);
  void placeCursor(const ScreenModel& screen, int top, int left);
  void hideCursor();
  void sendImage(const ScreenModel& screen, int top, int left, int rows, bool repaint);
  bool imageFits() const;

  ImageProtocol protocol_;
  ColourPairs colours_;
  bool showsNotice_ = false;
  bool cursorShown_ = false;
  CursorShape cursorShape_ = CursorShape::hidden;
  std::string shapeToSend_;  // the terminal's sequence for a new cursor shape, if any

  // The graphics screen last turned into character cells, and those cells.
  std::vector<std::uint8_t> cellsPixels_;
  std::array<std::uint8_t, kColumns * kGraphicsRows> cellsText_{};
  std::vector<GraphicsCell> cells_;

  // The picture last sent, where, and in what cell size; empty when none is on the screen.
  std::vector<std::uint8_t> imagePixels_;
  int imageTop_ = -1;
  int imageLeft_ = -1;
  int imageRows_ = 0;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
};

}  // namespace tolvanek
