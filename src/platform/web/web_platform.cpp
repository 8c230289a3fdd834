// The program runs on the browser's one thread. A key wait returns to the browser until a key
// arrives: the wait is an asynchronous call that the compiler's ASYNCIFY transformation turns
// into an unwinding and rewinding of the program's stack, so the program keeps its plain
// blocking shape. Keys reach the program through webKeyPressed, which the page calls from its
// key handler while the program waits or runs.

#include "platform/web/web_platform.h"

#include <emscripten.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen_frame.h"
#include "platform/web/web_keys.h"

// The page's side, in web_page.js. Each frame is 640 x 480 RGBA; `off` is null when nothing
// blinks. The page copies both at once from the program's memory. `screens` is the number of
// screens shown since the last one drawn, this one included. (The bodies are JavaScript, which
// the C++ formatter would break.)
// clang-format off
EM_JS(void, pageShow, (const std::uint8_t* on, const std::uint8_t* off, int reason, int screens), {
  const size = 640 * 480 * 4;
  Module.tolvanekPage.show(HEAPU8.subarray(on, on + size),
                           off ? HEAPU8.subarray(off, off + size) : null, reason, screens);
});
EM_ASYNC_JS(void, pageWaitForKey, (), {
  await Module.tolvanekPage.waitForKey();
});
EM_JS(void, pageRing, (), {
  Module.tolvanekPage.ring();
});
EM_JS(void, pageFinish, (int status, const char* errorLine, const char* note), {
  Module.tolvanekPage.finish(status, UTF8ToString(errorLine), UTF8ToString(note));
});
// clang-format on

namespace tolvanek {
namespace {

// The error stop's pause before it drops the keys typed ahead, as in the window.
constexpr int kErrorPause = 300;  // milliseconds
// The wait reason the page is told for the final screen.
constexpr int kFinalScreen = -1;

// The palette as the canvas's RGBA pixels, one 32-bit word each in the page's byte order
// (WebAssembly is little-endian: red in the lowest byte).
std::array<std::uint32_t, 16> rgbaPalette() {
  std::array<std::uint32_t, 16> words{};
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Rgb& c = kPalette[i];
    words[i] = std::uint32_t{c.red} | std::uint32_t{c.green} << 8 | std::uint32_t{c.blue} << 16 |
               std::uint32_t{0xFF} << 24;
  }
  return words;
}

// Converts the frame into `rgba`. The loop calls nothing: with exceptions on, a call that may
// throw goes out through JavaScript, which a call per pixel made the cost of a key.
void convertToRgba(const IndexedImage& frame, std::vector<std::uint32_t>& rgba) {
  static const std::array<std::uint32_t, 16> palette = rgbaPalette();
  rgba.resize(frame.pixels.size());
  const std::uint8_t* in = frame.pixels.data();
  std::uint32_t* out = rgba.data();
  for (std::size_t i = 0, n = frame.pixels.size(); i < n; ++i) out[i] = palette[in[i] & 0x0F];
}

class WebPlatform;
WebPlatform* openedPage = nullptr;

class WebPlatform final : public Platform {
 public:
  WebPlatform() { openedPage = this; }
  ~WebPlatform() override {
    if (openedPage == this) openedPage = nullptr;
  }
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  // With keys typed ahead (a paste), the program takes the next one at once and shows the
  // screen it leads to before the page can paint this one: it is kept, and drawn only if the
  // program waits or pauses first.
  void show(const ScreenModel& screen, WaitReason reason) override {
    ++screens_;
    if (typed_.empty()) {
      draw(screen, static_cast<int>(reason));
      return;
    }
    kept_ = screen;
    keptReason_ = static_cast<int>(reason);
    keeping_ = true;
  }

  Key nextKey() override {
    for (;;) {
      while (!typed_.empty()) {
        const ScriptedKey key = typed_.front();
        typed_.pop_front();
        if (key) return *key;
        ring();  // a character that code page 437 lacks
      }
      drawKept();
      pageWaitForKey();
    }
  }

  void ring() override { pageRing(); }

  void pauseAndDiscardTypeahead() override {
    drawKept();
    emscripten_sleep(kErrorPause);  // the page goes on meanwhile, and keys are still taken
    typed_.clear();
  }

  void finish(const ScreenModel& screen, const ProgramEnd& end) override {
    ++screens_;
    draw(screen, kFinalScreen);
    pageFinish(end.status, end.errorLine.c_str(), end.note.c_str());
  }

  void type(const ScriptedKey& key) { typed_.push_back(key); }

 private:
  void drawKept() {
    if (keeping_) draw(kept_, keptReason_);
  }

  // Both blink phases go to the page, which shows them in turn. The frames keep their room
  // from key to key.
  void draw(const ScreenModel& screen, int reason) {
    keeping_ = false;
    composeFrame(screen, {true, true}, frame_);
    convertToRgba(frame_, on_);
    const bool blinking = blinks(screen);
    if (blinking) {
      composeFrame(screen, {false, false}, frame_);
      convertToRgba(frame_, off_);
    }
    pageShow(reinterpret_cast<const std::uint8_t*>(on_.data()),
             blinking ? reinterpret_cast<const std::uint8_t*>(off_.data()) : nullptr, reason,
             screens_);
    screens_ = 0;
  }

  IndexedImage frame_;
  std::vector<std::uint32_t> on_;
  std::vector<std::uint32_t> off_;
  std::deque<ScriptedKey> typed_;
  ScreenModel kept_;  // the screen shown last while keys were typed ahead
  int keptReason_ = 0;
  bool keeping_ = false;
  int screens_ = 0;  // shown since the last one drawn
};

}  // namespace

std::unique_ptr<Platform> openPage() {
  return std::make_unique<WebPlatform>();
}

}  // namespace tolvanek

// The page writes each key's browser name here, as UTF-8, and then calls webKeyPressed. The
// room is more than any key the program has needs; the page keeps longer names to the browser.
namespace {
char pressedKey[32];
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE char* webKeyRoom() {
  return pressedKey;
}

extern "C" EMSCRIPTEN_KEEPALIVE int webKeyRoomSize() {
  return static_cast<int>(sizeof pressedKey);
}

// Called by the page for every key press, with the key's name in webKeyRoom (`length` bytes):
// 1 when the program takes the key (the page then keeps it from the browser), 0 when it is the
// browser's. `modifiers`: 1 Ctrl, 2 Alt, 4 Meta, 8 Shift. It never waits, so the page calls it
// directly and has its answer at once, also while the program waits for a key (when a call
// through ccall would only give a promise).
extern "C" EMSCRIPTEN_KEEPALIVE int webKeyPressed(int length, int modifiers) {
  using namespace tolvanek;
  if (length < 0 || static_cast<std::size_t>(length) > sizeof pressedKey) return 0;
  const std::string_view key(pressedKey, static_cast<std::size_t>(length));
  const auto taken = keyOfBrowserKey(key, {(modifiers & 1) != 0, (modifiers & 2) != 0,
                                           (modifiers & 4) != 0, (modifiers & 8) != 0});
  if (!taken) return 0;
  if (openedPage) openedPage->type(*taken);
  return 1;
}
