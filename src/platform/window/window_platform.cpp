#include "platform/window/window_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <deque>

#include "platform/window/window_bell.h"
#include "platform/window/window_display.h"
#include "platform/window/window_keys.h"

namespace tolvanek {
namespace {

// Blinking characters and the cursor are on for a quarter second, off for a quarter
// second: about 2 Hz, as a PC's text screen blinks.
constexpr std::uint64_t kBlinkHalfPeriod = 250;  // milliseconds
// The error stop's pause before it drops the keys typed ahead.
constexpr std::uint64_t kErrorPause = 300;  // milliseconds

// True in the phase in which blinking characters and the cursor are shown.
bool phaseAt(std::uint64_t ticks) {
  return (ticks / kBlinkHalfPeriod) % 2 == 0;
}

// Shuts SDL down after every part of the window has been released.
struct SdlLibrary {
  SdlLibrary() = default;
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;
  ~SdlLibrary() { SDL_Quit(); }
};

class WindowPlatform final : public Platform {
 public:
  explicit WindowPlatform(WindowOptions options)
      : options_(std::move(options)), display_(options_.scale, options_.fullscreen) {}

  void show(const ScreenModel& screen, WaitReason reason) override {
    reason_ = reason;
    load(screen);
    if (options_.onCapture && reason != WaitReason::entryKey) {
      capture(reason);
    } else {
      redraw();
    }
  }

  Key nextKey() override {
    for (;;) {
      if (closed_) return keyOfClosedWindow();
      if (!typed_.empty()) {
        const ScriptedKey key = typed_.front();
        typed_.pop_front();
        if (key) return *key;
        ring();  // a character that code page 437 lacks
        continue;
      }
      SDL_Event event;
      if (waitForEvent(event)) {
        handle(event);
      } else {
        tick();
      }
    }
  }

  void ring() override { bell_.ring(); }

  // Window events are still served during the pause; every key typed by its end is dropped.
  void pauseAndDiscardTypeahead() override {
    const std::uint64_t end = SDL_GetTicks64() + kErrorPause;
    for (std::uint64_t now = SDL_GetTicks64(); now < end; now = SDL_GetTicks64()) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(end - now)) != 0) handle(event);
    }
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    typed_.clear();
  }

  void finish(const ScreenModel& screen, const ProgramEnd& end) override {
    load(screen);
    if (options_.onCapture) {
      capture(std::nullopt);
    } else {
      redraw();
    }
    if (!end.errorLine.empty()) std::fprintf(stderr, "%s\n", end.errorLine.c_str());
    if (!end.note.empty()) std::fprintf(stderr, "%s\n", end.note.c_str());
  }

 private:
  // Closing the window ends the program at once with status 0. During the error stop's key
  // wait it answers that wait instead, so that the stop still ends with its own status and
  // writes its message line.
  Key keyOfClosedWindow() const {
    if (reason_ == WaitReason::errorKey) return namedKey(KeyType::enter);
    throw ProgramEnd{0, {}, {}};
  }

  // Waits for the next event; false when it is time to blink or to close the bell first.
  bool waitForEvent(SDL_Event& event) {
    std::uint64_t wait = UINT64_MAX;
    if (blinking_) {
      const std::uint64_t now = SDL_GetTicks64();
      wait = kBlinkHalfPeriod - now % kBlinkHalfPeriod;
    }
    if (const std::uint32_t bell = bell_.millisecondsLeft(); bell > 0) {
      wait = std::min<std::uint64_t>(wait, bell);
    }
    if (wait == UINT64_MAX) return SDL_WaitEvent(&event) != 0;
    return SDL_WaitEventTimeout(&event, static_cast<int>(wait)) != 0;
  }

  void tick() {
    bell_.closeIfDone();
    if (blinking_ && phaseAt(SDL_GetTicks64()) != drawnPhase_) redraw();
  }

  void handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        closed_ = true;
        return;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          closed_ = true;
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          redraw();
        }
        return;
      case SDL_RENDER_TARGETS_RESET:
        redraw();
        return;
      case SDL_KEYDOWN:
        if (const auto key = keyOfKeyDown(event.key.keysym)) typed_.push_back(*key);
        return;
      case SDL_TEXTINPUT:
        for (const ScriptedKey& key : keysOfText(event.text.text)) typed_.push_back(key);
        return;
      default:
        return;
    }
  }

  // A new screen: its pictures for both blink phases (one when nothing blinks).
  void load(const ScreenModel& screen) {
    blinking_ = blinks(screen);
    display_.load(WindowDisplay::on, composeFrame(screen, {true, true}));
    if (blinking_) display_.load(WindowDisplay::off, composeFrame(screen, {false, false}));
  }

  void redraw() {
    drawnPhase_ = blinking_ ? phaseAt(SDL_GetTicks64()) : true;
    display_.present(drawnPhase_ ? WindowDisplay::on : WindowDisplay::off);
  }

  // Captures always show the "on" phase, as the headless pictures do.
  void capture(std::optional<WaitReason> reason) {
    drawnPhase_ = true;
    WindowCapture picture;
    picture.reason = reason;
    display_.present(WindowDisplay::on, &picture);
    options_.onCapture(picture);
  }

  WindowOptions options_;
  SdlLibrary sdl_;
  WindowDisplay display_;
  Bell bell_;
  WaitReason reason_ = WaitReason::entryStart;
  bool blinking_ = false;
  bool drawnPhase_ = true;
  std::deque<ScriptedKey> typed_;  // keys of events already taken from SDL's queue
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<Platform> openWindow(WindowOptions options) {
  return std::make_unique<WindowPlatform>(std::move(options));
}

std::unique_ptr<Platform> startWindowFrontEnd(const FrontEndOptions& options) {
  WindowOptions window;
  window.scale = options.scale;
  window.fullscreen = options.fullscreen;
  return openWindow(std::move(window));
}

}  // namespace tolvanek
