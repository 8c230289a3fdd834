// Drawing on the 640 x 480 graphics screen: points, box outlines, flood fill, dots and the
// one-command draw strings that move the pen. Every operation draws in the foreground colour;
// pixels that fall off the screen are dropped, the pen may still stand there.

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "console/console.h"

namespace tolvanek {
namespace {

bool onScreen(int x, int y) {
  return x >= 0 && x < kGraphicsWidth && y >= 0 && y < kGraphicsHeight;
}

void setPixel(ScreenModel& screen, int x, int y, int color) {
  if (onScreen(x, y)) screen.pixel(x, y) = static_cast<std::uint8_t>(color & 0x0F);
}

// The unit step of a draw-string letter; false for a letter the screen does not know.
bool stepOf(char letter, int& dx, int& dy) {
  switch (letter) {
    case 'U':
      dx = 0, dy = -1;
      return true;
    case 'D':
      dx = 0, dy = 1;
      return true;
    case 'R':
      dx = 1, dy = 0;
      return true;
    case 'E':
      dx = 1, dy = -1;
      return true;
    case 'F':
      dx = 1, dy = 1;
      return true;
    case 'G':
      dx = -1, dy = 1;
      return true;
    default:
      return false;
  }
}

}  // namespace

void Console::plotPoint(int x, int y) {
  setPixel(screen_, x, y, foreground_);
  penX_ = x;
  penY_ = y;
}

void Console::drawBox(int x1, int y1, int x2, int y2) {
  const auto [left, right] = std::minmax(x1, x2);
  const auto [top, bottom] = std::minmax(y1, y2);
  for (int x = left; x <= right; ++x) {
    setPixel(screen_, x, top, foreground_);
    setPixel(screen_, x, bottom, foreground_);
  }
  for (int y = top; y <= bottom; ++y) {
    setPixel(screen_, left, y, foreground_);
    setPixel(screen_, right, y, foreground_);
  }
}

// Scanline fill: every pixel reachable from the seed without stepping on the border colour
// takes the fill colour. Pixels that already hold the fill colour are passed through like any
// other, so a visited mask, not the colour, tells which pixels are done. Work is kept on an
// explicit stack of seeds, one per run of pixels found above or below a filled span.
void Console::floodFill(int x, int y, int fillColor, int borderColor) {
  const auto border = static_cast<std::uint8_t>(borderColor & 0x0F);
  const auto fill = static_cast<std::uint8_t>(fillColor & 0x0F);
  std::vector<std::uint8_t> visited(static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight, 0);
  auto open = [&](int px, int py) {
    return !visited[static_cast<std::size_t>(py) * kGraphicsWidth + px] &&
           screen_.pixel(px, py) != border;
  };
  std::vector<std::pair<int, int>> seeds;
  if (onScreen(x, y)) seeds.emplace_back(x, y);
  while (!seeds.empty()) {
    const auto [seedX, seedY] = seeds.back();
    seeds.pop_back();
    if (!open(seedX, seedY)) continue;
    int left = seedX;
    while (left > 0 && open(left - 1, seedY)) --left;
    int right = seedX;
    while (right < kGraphicsWidth - 1 && open(right + 1, seedY)) ++right;
    for (int px = left; px <= right; ++px) {
      visited[static_cast<std::size_t>(seedY) * kGraphicsWidth + px] = 1;
      screen_.pixel(px, seedY) = fill;
    }
    for (const int row : {seedY - 1, seedY + 1}) {
      if (row < 0 || row >= kGraphicsHeight) continue;
      bool inRun = false;
      for (int px = left; px <= right; ++px) {
        const bool here = open(px, row);
        if (here && !inRun) seeds.emplace_back(px, row);
        inRun = here;
      }
    }
  }
}

// The midpoint circle: one octant is walked and mirrored into the other seven.
void Console::drawDot(int x, int y, int radius) {
  int dx = 0;
  int dy = radius;
  int d = 1 - radius;
  for (;;) {
    for (const auto& [ox, oy] : {std::pair{dx, dy}, std::pair{dy, dx}}) {
      setPixel(screen_, x + ox, y + oy, foreground_);
      setPixel(screen_, x - ox, y + oy, foreground_);
      setPixel(screen_, x + ox, y - oy, foreground_);
      setPixel(screen_, x - ox, y - oy, foreground_);
    }
    if (dx >= dy) return;
    if (d >= 0) {
      d = d + 2 - 2 * dy;
      --dy;
    }
    d = d + 2 * dx + 3;
    ++dx;
  }
}

// A draw string is one letter and a count: a line of count + 1 pixels from the pen in the
// letter's direction, after which the pen stands on its last pixel. A string the screen cannot
// read (another letter, no count or a signed one, more than four digits) draws nothing and leaves
// the pen where it is.
void Console::runDraw(std::string_view drawString) {
  if (drawString.size() < 2) return;
  int dx = 0;
  int dy = 0;
  const char letter = drawString.front();
  if (!stepOf(letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter, dx,
              dy)) {
    return;
  }
  int count = 0;
  const char* end = drawString.data() + drawString.size();
  const auto [rest, error] = std::from_chars(drawString.data() + 1, end, count);
  if (error != std::errc{} || rest != end || count < 0 || count > 9999) return;
  for (int k = 0; k <= count; ++k) setPixel(screen_, penX_ + k * dx, penY_ + k * dy, foreground_);
  penX_ += count * dx;
  penY_ += count * dy;
}

}  // namespace tolvanek
