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
  // The colour number of the screen's own paper, which a terminal without colours shows in
  // normal video.
  void setPaper(int colour) { paper_ = colour; }

 private:
  bool colour_ = false;
  int paper_ = 0;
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
  // The terminal's cursor has been shown and shaped by someone else (the shell, while the
  // program was stopped): the next draw sets it again.
  void forgetCursor();

  // The smallest terminal that shows every screen: rows that are blank are left out of the
  // text screen's 25 and the graphics screen's 30 where the terminal has fewer.
  static constexpr int kMinimumRows = 24;

 private:
  void drawNotice(int height, int width);
  void drawMissingRowsLine(int y, int width, int missing);
  void drawTextScreen(const ScreenModel& screen, int top, int left, const std::vector<int>& rows);
  // The rows from the `skipped`-th on (the rows before them lie under the picture).
  void drawGraphicsCells(const ScreenModel& screen, int top, int left, const std::vector<int>& rows,
                         std::size_t skipped);
  void drawBlankArea(int top, int left, int rows);
  // The terminal around the screen's `rows` rows at (top, left), in the black a PC shows
  // around its screen (as the window shows it around its picture), not in the terminal's own
  // background.
  void drawSurround(int top, int left, int rows, int height, int width);
  void placeCursor(const ScreenModel& screen, int top, int left, const std::vector<int>& rows);
  void hideCursor();
  void sendImage(const ScreenModel& screen, int top, int left, const std::vector<int>& rows,
                 bool repaint);
  bool imageFits() const;

  ImageProtocol protocol_;
  ColourPairs colours_;
  bool showsNotice_ = false;
  bool cursorShown_ = false;
  CursorShape cursorShape_ = CursorShape::hidden;
  std::string shapeToSend_;  // the terminal's sequence for a new cursor shape, if any

  // The graphics screen's character cells, converted again only where the screen changed.
  GraphicsCellCache cells_;

  // The picture last sent, where, and in what cell size; empty when none is on the screen.
  std::vector<std::uint8_t> imagePixels_;
  int imageTop_ = -1;
  int imageLeft_ = -1;
  std::vector<int> imageRows_;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
};

}  // namespace tolvanek
