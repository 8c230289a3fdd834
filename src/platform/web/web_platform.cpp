// The program runs on the browser's one thread. A key wait returns to the browser until a key
// arrives: the wait is an asynchronous call that the compiler's ASYNCIFY transformation turns
// into an unwinding and rewinding of the program's stack, so the program keeps its plain
// blocking shape. Keys reach the program through webKeyPressed, which the page calls from its
// key handler while the program waits or runs.

#include "platform/web/web_platform.h"

#include <emscripten.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/screen_frame.h"
#include "platform/web/web_keys.h"

// The page's side, in web_page.js. Each frame is 640 x 480 RGBA; `off` is null when nothing
// blinks. (The bodies are JavaScript, which the C++ formatter would break.)
// clang-format off
EM_JS(void, pageShow, (const std::uint8_t* on, const std::uint8_t* off, int reason), {
  const size = 640 * 480 * 4;
  Module.tolvanekPage.show(HEAPU8.slice(on, on + size),
                           off ? HEAPU8.slice(off, off + size) : null, reason);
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

std::vector<std::uint8_t> rgbaOf(const IndexedImage& frame) {
  std::vector<std::uint8_t> rgba;
  rgba.reserve(frame.pixels.size() * 4);
  for (const std::uint8_t colour : frame.pixels) {
    const Rgb& c = kPalette[colour & 0x0F];
    rgba.insert(rgba.end(), {c.red, c.green, c.blue, 0xFF});
  }
  return rgba;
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

  void show(const ScreenModel& screen, WaitReason reason) override {
    draw(screen, static_cast<int>(reason));
  }

  Key nextKey() override {
    for (;;) {
      while (!typed_.empty()) {
        const ScriptedKey key = typed_.front();
        typed_.pop_front();
        if (key) return *key;
        ring();  // a character that code page 437 lacks
      }
      pageWaitForKey();
    }
  }

  void ring() override { pageRing(); }

  void pauseAndDiscardTypeahead() override {
    emscripten_sleep(kErrorPause);  // the page goes on meanwhile, and keys are still taken
    typed_.clear();
  }

  void finish(const ScreenModel& screen, const ProgramEnd& end) override {
    draw(screen, kFinalScreen);
    pageFinish(end.status, end.errorLine.c_str(), end.note.c_str());
  }

  void type(const ScriptedKey& key) { typed_.push_back(key); }

 private:
  // Both blink phases go to the page, which shows them in turn.
  void draw(const ScreenModel& screen, int reason) {
    on_ = rgbaOf(composeFrame(screen, {true, true}));
    off_.clear();
    if (blinks(screen)) off_ = rgbaOf(composeFrame(screen, {false, false}));
    pageShow(on_.data(), off_.empty() ? nullptr : off_.data(), reason);
  }

  std::vector<std::uint8_t> on_;
  std::vector<std::uint8_t> off_;
  std::deque<ScriptedKey> typed_;
};

}  // namespace

std::unique_ptr<Platform> openPage() {
  return std::make_unique<WebPlatform>();
}

}  // namespace tolvanek

// Called by the page for every key press: 1 when the program takes the key (the page then
// keeps it from the browser), 0 when it is the browser's. `modifiers`: 1 Ctrl, 2 Alt, 4 Meta,
// 8 Shift.
extern "C" EMSCRIPTEN_KEEPALIVE int webKeyPressed(const char* key, int modifiers) {
  using namespace tolvanek;
  const auto taken = keyOfBrowserKey(key, {(modifiers & 1) != 0, (modifiers & 2) != 0,
                                           (modifiers & 4) != 0, (modifiers & 8) != 0});
  if (!taken) return 0;
  if (openedPage) openedPage->type(*taken);
  return 1;
}
