// The title screen, shown once at the start.

#include "app/program_driver.h"
#include "app/screen_lines.h"

namespace tolvanek {
namespace {

// Rows of the top and bottom edges, both part of the frame; the columns are fixed in the drawing
// functions.
struct FrameRows {
  int top;
  int bottom;
};

// A double-line frame from column 20 to column 62, drawn in the current colours.
void drawTitleFrame(Console& console, FrameRows rows) {
  // 41 characters from column 21 end at column 61, which leaves columns 20 and 62 to the corners.
  for (int row : {rows.top, rows.bottom}) {
    console.moveCursor(row, 21);
    console.putLine(repeatChar(41, 205));
  }
  // The sides skip both edge rows: a frame on rows 5 to 8 gets them on rows 6 and 7.
  for (int row = rows.top + 1; row < rows.bottom; ++row) {
    for (int column : {20, 62}) {
      console.moveCursor(row, column);
      console.putLine(repeatChar(1, 186));
    }
  }
  const struct {
    int row, column;
    std::uint8_t code;
  } corners[] = {
      {rows.top, 20, 201}, {rows.top, 62, 187}, {rows.bottom, 20, 200}, {rows.bottom, 62, 188}};
  for (const auto& corner : corners) {
    console.moveCursor(corner.row, corner.column);
    console.putLine(repeatChar(1, corner.code));
  }
}

// The black shadow one row below and two columns right of a frame.
void drawTitleShadow(Console& console, FrameRows rows) {
  for (int row = rows.top + 1; row <= rows.bottom; ++row) {
    console.moveCursor(row, 63);
    console.putLine(padded(2, "", 0));
  }
  // 43 blanks from column 22 reach column 64, where they meet the strip on the right.
  console.moveCursor(rows.bottom + 1, 22);
  console.putLine(padded(43, "", 0));
}

}  // namespace

void showTitleScreen(Session& session) {
  Console& console = session.console;
  constexpr FrameRows upper{5, 8};
  constexpr FrameRows lower{11, 19};

  console.setColors(1, 3);
  console.clearScreen();
  console.setColors(15, 1);
  putLines(console, {{2, 1, padded(38, "ZEMO", 38)},
                     {6, 21, padded(16, "TOLVANEK", 17)},
                     {7, 21, padded(8, "Passive RC filter design", 9)}});

  console.setColors(14, 9);
  drawTitleFrame(console, upper);
  drawTitleFrame(console, lower);

  console.setColors(0, 0);
  drawTitleShadow(console, upper);
  drawTitleShadow(console, lower);

  // Without this the text would be drawn in the shadow's black on black.
  console.setColors(15, 1);
  // Each framed line is padded to 41 characters, here 7 + 32 + 2, so it fills columns 21 to 61 and
  // leaves the frame's sides intact.
  putLines(console, {{12, 21, padded(7, "This program computes the values", 2)},
                     {13, 21, padded(1, "of the components required to build a", 3)},
                     {14, 21, padded(1, "low pass, high pass, bandpass, or notch", 1)},
                     {15, 21, padded(1, "filter with resistors, and capacitors.", 2)},
                     {16, 21, padded(1, "All designs are first order only.  If a", 1)},
                     {17, 21, padded(1, "higher order is required just cascade", 3)},
                     {18, 21, padded(1, "multipule stages.", 23)},
                     {25, 1, padded(28, "Press <ENTER> to continue.", 26)}});

  // The prompt's 28 blanks and 26 characters end at column 54, so the entry starts right after it.
  console.moveCursor(25, 55);
  session.state.titleEntry = console.readEntry("");
}

}  // namespace tolvanek
