// Drawing on the 640 x 480 graphics screen: points, box outlines, flood fill, dots and the
// one-command draw strings that move the pen. Every operation draws in the foreground colour;
// pixels that fall off the screen are dropped, the pen may still stand there.

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/console.h"

namespace tolvanek {
namespace {

bool onScreen(int x, int y) {
  return x >= 0 && x < kGraphicsWidth && y >= 0 && y < kGraphicsHeight;
}

void setPixel(ScreenModel& screen, int x, int y, int color) {
  if (onScreen(x, y)) screen.pixel(x, y) = static_cast<std::uint8_t>(color & 0x0F);
}

// The mark of a pixel the flood fill has reached; colours are 0-15, so no pixel holds it.
constexpr std::uint8_t kFilling = 0xFF;

bool isOpen(std::uint8_t pixel, std::uint8_t border) {
  return pixel != border && pixel != kFilling;
}

// The run scans below look at 16 pixels at a time where the processor can compare that many at
// once; one bit per pixel of `closedBits` says it holds the border colour or kFilling.
#if defined(__SSE2__)
constexpr int kBlock = 16;
unsigned closedBits(const std::uint8_t* at, std::uint8_t border) {
  const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i closed =
      _mm_or_si128(_mm_cmpeq_epi8(pixels, _mm_set1_epi8(static_cast<char>(border))),
                   _mm_cmpeq_epi8(pixels, _mm_set1_epi8(static_cast<char>(kFilling))));
  return static_cast<unsigned>(_mm_movemask_epi8(closed));
}
#else
constexpr int kBlock = 1;
unsigned closedBits(const std::uint8_t* at, std::uint8_t border) {
  return isOpen(*at, border) ? 0u : 1u;
}
#endif
constexpr unsigned kAllClosed = (1u << kBlock) - 1;

// The first x in [from, to) whose pixel is closed, or `to`.
int firstClosed(const std::uint8_t* row, int from, int to, std::uint8_t border) {
  int x = from;
  for (; x + kBlock <= to; x += kBlock) {
    if (const unsigned bits = closedBits(row + x, border)) return x + std::countr_zero(bits);
  }
  for (; x < to; ++x) {
    if (!isOpen(row[x], border)) return x;
  }
  return to;
}

// The first x in [from, to) whose pixel is open, or `to`.
int firstOpen(const std::uint8_t* row, int from, int to, std::uint8_t border) {
  int x = from;
  for (; x + kBlock <= to; x += kBlock) {
    if (const unsigned bits = ~closedBits(row + x, border) & kAllClosed) {
      return x + std::countr_zero(bits);
    }
  }
  for (; x < to; ++x) {
    if (isOpen(row[x], border)) return x;
  }
  return to;
}

// The last x before `from` whose pixel is closed, or -1.
int lastClosedBefore(const std::uint8_t* row, int from, std::uint8_t border) {
  int x = from;
  for (; x - kBlock >= 0; x -= kBlock) {
    if (const unsigned bits = closedBits(row + x - kBlock, border)) {
      return x - 1 - (std::countl_zero(bits) - (32 - kBlock));
    }
  }
  for (--x; x >= 0; --x) {
    if (!isOpen(row[x], border)) return x;
  }
  return -1;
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

// Span fill: every pixel reachable from the seed through its four neighbours without stepping
// on the border colour takes the fill colour. Pixels that already hold the fill colour are passed
// through like any other, so while the fill runs its spans hold kFilling, a value no colour has;
// the spans are given the fill colour once they are all found. A pixel is open while it holds
// neither the border colour nor kFilling, which is all the bookkeeping the fill needs.
void Console::floodFill(int x, int y, int fillColor, int borderColor) {
  if (!onScreen(x, y)) return;
  const auto border = static_cast<std::uint8_t>(borderColor & 0x0F);
  const auto fill = static_cast<std::uint8_t>(fillColor & 0x0F);
  std::uint8_t* const pixels = screen_.pixels.data();
  auto rowAt = [pixels](int py) {
    return pixels + static_cast<std::ptrdiff_t>(py) * kGraphicsWidth;
  };
  std::vector<FillSeed>& seeds = fillSeeds_;
  std::vector<FillSpan>& spans = fillSpans_;
  seeds.clear();
  spans.clear();
  seeds.push_back({x, y, x + 1, {-1, 0, -1}});
  // One seed for each run of open pixels in row `py` between `from` and `to`.
  auto seedRuns = [&](int py, int from, int to, const FillSpan& span) {
    const std::uint8_t* const row = rowAt(py);
    for (int px = firstOpen(row, from, to + 1, border); px <= to;) {
      const int end = firstClosed(row, px + 1, to + 1, border);
      seeds.push_back({px, py, end, span});
      px = firstOpen(row, end, to + 1, border);
    }
  };
  while (!seeds.empty()) {
    const FillSeed seed = seeds.back();
    seeds.pop_back();
    std::uint8_t* const row = rowAt(seed.y);
    if (!isOpen(row[seed.x], border)) continue;
    // Pixels only ever close, and a span takes a whole run: with the seed still open, the rest
    // of the run it was found in is still open too, and the span's end lies past it.
    const int left = lastClosedBefore(row, seed.x, border) + 1;
    const int right = firstClosed(row, seed.openTo, kGraphicsWidth, border) - 1;
    std::memset(row + left, kFilling, static_cast<std::size_t>(right - left + 1));
    const FillSpan span{seed.y, left, right};
    spans.push_back(span);
    // The run the seed was found beside is filled already: only what reaches past its ends
    // needs a look in that row.
    const FillSpan& from = seed.from;
    for (const int next : {seed.y - 1, seed.y + 1}) {
      if (next < 0 || next >= kGraphicsHeight) continue;
      if (next == from.y) {
        seedRuns(next, left, std::min(right, from.left - 1), span);
        seedRuns(next, std::max(left, from.right + 1), right, span);
      } else {
        seedRuns(next, left, right, span);
      }
    }
  }
  for (const FillSpan& span : spans) {
    std::memset(rowAt(span.y) + span.left, fill,
                static_cast<std::size_t>(span.right - span.left + 1));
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
