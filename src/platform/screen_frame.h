// The picture a front end shows: either screen in one 640 x 480 frame of colour numbers with
// the entry cursor drawn over it, and where that frame lands in a window or page of any size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/platform.h"
#include "console/screen_model.h"
#include "platform/screen_image.h"

namespace tolvanek {

inline constexpr int kFrameWidth = kGraphicsWidth;
inline constexpr int kFrameHeight = kGraphicsHeight;
// The text screen's 400 pixel rows stand centred in the frame, between 40 black rows above
// and 40 below, so that its glyphs keep their 8 x 16 shape at every scale.
inline constexpr int kTextTop = (kFrameHeight - kTextRows * kCellHeight) / 2;

// Pixel rows of a cell that the cursor covers: an underline on rows 13 and 14, as a PC's
// text screen shows it, or the lower half of the cell while insert mode is on.
inline constexpr int kUnderlineTop = 13;
inline constexpr int kUnderlineBottom = 14;
inline constexpr int kHalfBlockTop = kCellHeight / 2;
inline constexpr int kHalfBlockBottom = kCellHeight - 1;

// The phase of the blinking characters and of the cursor.
struct BlinkPhase {
  bool charactersOn = true;
  bool cursorOn = true;
};

// The shown screen as a 640 x 480 frame. The cursor (when the screen shows one and the phase
// has it on) is drawn in the foreground colour of its cell on the text screen, and inverts
// the pixels under it on the graphics screen, where cells have no colours of their own.
IndexedImage composeFrame(const ScreenModel& screen, BlinkPhase phase);
// The same into `frame`, whatever it held, keeping its room: for a front end that composes a
// frame for every key.
void composeFrame(const ScreenModel& screen, BlinkPhase phase, IndexedImage& frame);

// True when the picture of `screen` changes with the blink phase.
bool blinks(const ScreenModel& screen);

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = kFrameWidth;
  int height = kFrameHeight;
  int scale = 1;
};

// The window's scale on a desktop whose usable area (without panels and docks) is
// `usableWidth` x `usableHeight`: the asked one, or without one the largest up to 3, and in
// either case no larger than fits (though at least 1). `note` says so when the asked scale
// was reduced, as one line for standard error.
struct WindowScale {
  int scale = 1;
  std::string note;
};
inline constexpr int kLargestDefaultScale = 3;
inline constexpr int kLargestScale = 16;
WindowScale chooseWindowScale(std::optional<int> asked, int usableWidth, int usableHeight);

// The frame scaled by the largest whole number that fits an output of `width` x `height`
// pixels (at least 1), centred; the rest of the output is black.
PictureRect placePicture(int width, int height);

// The window's pixels as read back after drawing: RGB, three bytes a pixel, row by row.
struct WindowCapture {
  std::optional<WaitReason> reason;  // empty for the final screen of the run
  std::uint32_t windowId = 0;        // SDL's number of the window
  int width = 0;
  int height = 0;
  PictureRect picture;  // where the 640 x 480 frame stands in the window
  std::vector<std::uint8_t> rgb;
};

}  // namespace tolvanek
