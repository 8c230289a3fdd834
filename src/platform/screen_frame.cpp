/*
 * Builds the 640 x 480 frame a front end shows and works out its scale and place. composeFrame
 * fills the whole frame from the text or graphics screen first and draws the cursor last, because
 * on the graphics screen the cursor inverts the pixels already there. Sizing is in whole multiples
 * of the frame.
 */
#include "platform/screen_frame.h"

#include <algorithm>
#include <cstring>

namespace tolvanek {
namespace {

// Needs a frame already filled for the same screen. With an underline on text row 25, cellTop is
// 40 + 24 * 16 = 424, so pixel rows 437 and 438 are painted.
void drawCursor(const ScreenModel& screen, IndexedImage& frame) {
  const bool text = screen.mode == DisplayMode::text;
  const int row = std::clamp(screen.cursorRow, 1, screen.rows());
  const int column = std::clamp(screen.cursorColumn, 1, kColumns);  // column 81 shows on 80
  const bool half = screen.cursorShape == CursorShape::halfBlock;
  const int top = half ? kHalfBlockTop : kUnderlineTop;
  const int bottom = half ? kHalfBlockBottom : kUnderlineBottom;
  const int cellTop = (text ? kTextTop : 0) + (row - 1) * kCellHeight;
  const int cellLeft = (column - 1) * kCellWidth;
  // The graphics screen's cells have no colours: there the cursor inverts the pixels.
  const std::uint8_t ink =
      text ? static_cast<std::uint8_t>(foregroundOf(screen.cell(row, column).attribute))
           : std::uint8_t{0};
  for (int y = cellTop + top; y <= cellTop + bottom; ++y) {
    std::uint8_t* line = &frame.pixels[static_cast<std::size_t>(y) * kFrameWidth + cellLeft];
    for (int x = 0; x < kCellWidth; ++x) {
      // The XOR flips the four colour bits, so the cursor differs from whatever it covers: colour
      // 1 becomes 14.
      line[x] = text ? ink : static_cast<std::uint8_t>(line[x] ^ 0x0F);
    }
  }
}

}  // namespace

void composeFrame(const ScreenModel& screen, BlinkPhase phase, IndexedImage& frame) {
  constexpr std::size_t kBand = static_cast<std::size_t>(kTextTop) * kFrameWidth;
  constexpr std::size_t kText = static_cast<std::size_t>(kTextRows) * kCellHeight * kFrameWidth;
  frame.width = kFrameWidth;
  frame.height = kFrameHeight;
  frame.pixels.resize(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
  std::uint8_t* pixels = frame.pixels.data();
  if (screen.mode == DisplayMode::text) {
    // A reused frame may still hold a graphics picture, which resize keeps, so the bands above and
    // below the text must be blacked each time.
    std::memset(pixels, 0, kBand);
    drawTextScreen(screen, phase.charactersOn, pixels + kBand);
    std::memset(pixels + kBand + kText, 0, frame.pixels.size() - kBand - kText);
  } else {
    std::memcpy(pixels, screen.pixels.data(), screen.pixels.size());
  }
  if (screen.cursorShape != CursorShape::hidden && phase.cursorOn) drawCursor(screen, frame);
}

IndexedImage composeFrame(const ScreenModel& screen, BlinkPhase phase) {
  IndexedImage frame;
  composeFrame(screen, phase, frame);
  return frame;
}

bool blinks(const ScreenModel& screen) {
  if (screen.cursorShape != CursorShape::hidden) return true;
  if (screen.mode != DisplayMode::text) return false;
  return std::any_of(screen.text.begin(), screen.text.end(),
                     [](const TextCell& cell) { return blinksOf(cell.attribute); });
}

WindowScale chooseWindowScale(std::optional<int> asked, int usableWidth, int usableHeight) {
  // Whole-number division: a 1920 x 1080 area gives min(3, 2) = 2. An area smaller than the frame
  // gives 0, which the clamp raises to 1.
  const int fits = std::clamp(std::min(usableWidth / kFrameWidth, usableHeight / kFrameHeight), 1,
                              kLargestScale);
  WindowScale chosen;
  chosen.scale = std::min(asked.value_or(kLargestDefaultScale), fits);
  if (asked && *asked > fits) {
    chosen.note = "tolvanek: --scale " + std::to_string(*asked) + " makes a " +
                  std::to_string(kFrameWidth * *asked) + " x " +
                  std::to_string(kFrameHeight * *asked) + " window, larger than the desktop's " +
                  std::to_string(usableWidth) + " x " + std::to_string(usableHeight) +
                  "; using --scale " + std::to_string(fits);
  }
  return chosen;
}

// An output of 1000 x 700 gets scale 1 at (180, 110). One smaller than the frame gets negative
// offsets: 600 x 400 puts the picture at (-20, -40), cutting opposite edges equally.
PictureRect placePicture(int width, int height) {
  PictureRect rect;
  rect.scale = std::max(1, std::min(width / kFrameWidth, height / kFrameHeight));
  rect.width = kFrameWidth * rect.scale;
  rect.height = kFrameHeight * rect.scale;
  rect.x = (width - rect.width) / 2;
  rect.y = (height - rect.height) / 2;
  return rect;
}

}  // namespace tolvanek
