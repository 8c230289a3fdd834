// The emulated PC console: text printing with its line-end and scrolling rules, colours,
// the line editor, the bell, the display modes, the graphics operations and the error stop.
// It works on a ScreenModel and talks to the outside only through a Platform.
//
// Operations that can fail take the place of their caller (SourceLocation) so that
// the error stop can name it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/platform.h"
#include "console/screen_model.h"
#include "console/source_location.h"
#include "console/text.h"

namespace tolvanek {

using Where = SourceLocation;

// The message of error `number` ("File not found"), "Unprintable error" for a number without one.
std::string_view errorMessageOf(int number);

// The error stop's message line for error `number` raised at `where`.
std::string errorLineOf(int number, const SourceLocation& where);
// The error stop's line for standard error: "tolvanek: error 53: File not found", then ": "
// and the subject when there is one.
std::string errorNoteOf(int number, const std::string& subject);

class Console {
 public:
  explicit Console(Platform& platform) : platform_(platform) {}

  ScreenModel& screen() { return screen_; }
  const ScreenModel& screen() const { return screen_; }
  Platform& platform() { return platform_; }

  // --- text console (text_console.cpp) ---
  void clearScreen();
  void setColors(int foreground, int background, Where where = Where::current());
  void setColors(int foreground, Where where = Where::current());
  void moveCursor(int row, int column, Where where = Where::current());
  void putText(const Text& text);
  void putLine(const Text& text);
  void beep();
  void setDisplayMode(int mode, Where where = Where::current());

  int foreground() const { return foreground_; }
  int background() const { return background_; }

  // --- line entry (line_entry.cpp) ---
  Text readEntry(const Text& prompt);

  // --- error stop (error_stop.cpp) --- prints the stop and throws ProgramEnd.
  [[noreturn]] void errorStop(int number, Where where, const std::string& subject = {});
  // The Ctrl+C / Ctrl+Break stop of a line entry: "*Break*" has been printed.
  [[noreturn]] void breakStop();

  // --- graphics screen (graphics.cpp) ---
  void plotPoint(int x, int y);
  void drawBox(int x1, int y1, int x2, int y2);
  void floodFill(int x, int y, int fillColor, int borderColor);
  void drawDot(int x, int y, int radius);
  void runDraw(std::string_view drawString);

  // Writes one character at the cursor in the current colours, first ending the line when
  // the cursor stands past column 80. No fit test: that belongs to putText.
  void writeChar(std::uint8_t code);
  // Ends the line: column 1 of the next row, scrolling the rows above the last row.
  void endLine();
  // Writes one character into a cell in the current colours; the cursor does not move.
  void putCell(int row, int column, std::uint8_t code);
  // How often the scrolling area has moved up since the console started.
  long scrollCount() const { return scrollCount_; }

 private:
  void waitForAnyKey();
  void paintGraphicsCell(int row, int column, std::uint8_t code);
  void scrollUp();
  int scrollBottom() const { return screen_.rows() - 1; }

  Platform& platform_;
  ScreenModel screen_;
  int foreground_ = 7;
  int background_ = 0;
  int penX_ = 0;
  int penY_ = 0;
  long scrollCount_ = 0;
  // The flood fill's work memory, kept from one fill to the next: the runs found so far, and
  // seeds still to look at, each with how far its run was seen open (x to before openTo) and
  // the run in the next row it was found beside.
  struct FillSpan {
    int y;
    int left;
    int right;
  };
  struct FillSeed {
    int x;
    int y;
    int openTo;
    FillSpan from;
  };
  std::vector<FillSeed> fillSeeds_;
  std::vector<FillSpan> fillSpans_;
};

}  // namespace tolvanek
