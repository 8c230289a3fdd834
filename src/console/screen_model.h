// The emulated PC display: the 80 x 25 colour text screen, the 640 x 480 graphics screen
// and the cursor. The console operations write here and nowhere else; front ends only
// read it to show it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace tolvanek {

inline constexpr int kColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kGraphicsRows = 30;
inline constexpr int kGraphicsWidth = 640;
inline constexpr int kGraphicsHeight = 480;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

enum class DisplayMode : std::uint8_t { text, graphics };

enum class CursorShape : std::uint8_t { hidden, underline, halfBlock };

// One cell of the text screen: a code page 437 code and a PC attribute byte
// (foreground in bits 0-3, background in bits 4-6, blink in bit 7).
struct TextCell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

inline constexpr std::uint8_t makeAttribute(int foreground, int background) {
  return static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4) |
                                   ((foreground & 0x10) << 3));
}
inline constexpr int foregroundOf(std::uint8_t attribute) {
  return attribute & 0x0F;
}
inline constexpr int backgroundOf(std::uint8_t attribute) {
  return (attribute >> 4) & 0x07;
}
inline constexpr bool blinksOf(std::uint8_t attribute) {
  return (attribute & 0x80) != 0;
}

// The graphics screen's pixels: one colour number per pixel, 640 x 480 of them, all 0 at first.
// The memory comes from calloc, which for a block this large maps fresh pages that are zero
// already: a run that never shows the graphics screen (the design command, a headless run to
// the title) pays neither for clearing them nor for the page faults of writing them.
class GraphicsPixels {
 public:
  static constexpr std::size_t kCount = static_cast<std::size_t>(kGraphicsWidth) * kGraphicsHeight;

  GraphicsPixels() : bytes_(allocate()) {}
  GraphicsPixels(const GraphicsPixels& other) : bytes_(allocate()) {
    std::memcpy(bytes_.get(), other.data(), kCount);
  }
  GraphicsPixels& operator=(const GraphicsPixels& other) {
    if (this != &other) std::memcpy(bytes_.get(), other.data(), kCount);
    return *this;
  }
  // A moved-from screen keeps pixels of its own, all 0.
  GraphicsPixels(GraphicsPixels&& other) : bytes_(allocate()) { bytes_.swap(other.bytes_); }
  GraphicsPixels& operator=(GraphicsPixels&& other) noexcept {
    bytes_.swap(other.bytes_);
    return *this;
  }

  std::uint8_t* data() { return bytes_.get(); }
  const std::uint8_t* data() const { return bytes_.get(); }
  static constexpr std::size_t size() { return kCount; }
  std::uint8_t* begin() { return data(); }
  std::uint8_t* end() { return data() + kCount; }
  const std::uint8_t* begin() const { return data(); }
  const std::uint8_t* end() const { return data() + kCount; }
  std::uint8_t& operator[](std::size_t index) { return bytes_[index]; }
  const std::uint8_t& operator[](std::size_t index) const { return bytes_[index]; }

  friend bool operator==(const GraphicsPixels& a, const GraphicsPixels& b) {
    return std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  struct Free {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
  };
  static std::unique_ptr<std::uint8_t[], Free> allocate() {
    auto* bytes = static_cast<std::uint8_t*>(std::calloc(kCount, 1));
    if (bytes == nullptr) throw std::bad_alloc();
    return std::unique_ptr<std::uint8_t[], Free>(bytes);
  }

  std::unique_ptr<std::uint8_t[], Free> bytes_;
};

struct ScreenModel {
  DisplayMode mode = DisplayMode::text;

  // Text screen, row-major, row 1 first.
  std::array<TextCell, kColumns * kTextRows> text{};

  // Graphics screen: one colour number 0-15 per pixel, row-major, y = 0 first.
  GraphicsPixels pixels;
  // The code last printed into each cell of the graphics screen's 80 x 30 text grid,
  // 0 where nothing has been printed. Kept for the text dumps of the graphics screen.
  std::array<std::uint8_t, kColumns * kGraphicsRows> graphicsText{};

  // Cursor as the console holds it: row 1 to the last row, column 1 to 81 (81 is shown on 80).
  int cursorRow = 1;
  int cursorColumn = 1;
  CursorShape cursorShape = CursorShape::hidden;

  // Rows of the screen that is shown: 25 on the text screen, 30 on the graphics screen.
  int rows() const { return mode == DisplayMode::text ? kTextRows : kGraphicsRows; }

  TextCell& cell(int row, int column) { return text[(row - 1) * kColumns + (column - 1)]; }
  const TextCell& cell(int row, int column) const {
    return text[(row - 1) * kColumns + (column - 1)];
  }
  std::uint8_t& pixel(int x, int y) { return pixels[y * kGraphicsWidth + x]; }
  std::uint8_t pixel(int x, int y) const { return pixels[y * kGraphicsWidth + x]; }
  std::uint8_t& graphicsCode(int row, int column) {
    return graphicsText[(row - 1) * kColumns + (column - 1)];
  }
  std::uint8_t graphicsCode(int row, int column) const {
    return graphicsText[(row - 1) * kColumns + (column - 1)];
  }
};

}  // namespace tolvanek
