#include "platform/window/window_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>

#include "platform/window/display_loss.h"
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
// How long the visual bell shows the screen in inverted colours.
constexpr std::uint64_t kFlashLength = 100;  // milliseconds

// The keys that switch between the window and full screen: F11, and Alt+Enter.
bool togglesFullscreen(const SDL_Keysym& keysym) {
  if (keysym.sym == SDLK_F11) return (keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT)) == 0;
  const bool enter = keysym.sym == SDLK_RETURN || keysym.sym == SDLK_KP_ENTER;
  return enter && (keysym.mod & KMOD_ALT) != 0 && (keysym.mod & KMOD_CTRL) == 0;
}

// The screen in inverted colours, for the visual bell.
IndexedImage invertedFrame(IndexedImage frame) {
  for (std::uint8_t& pixel : frame.pixels) pixel = static_cast<std::uint8_t>(pixel ^ 0x0F);
  return frame;
}

// True in the phase in which blinking characters and the cursor are shown.
bool phaseAt(std::uint64_t ticks) {
  return (ticks / kBlinkHalfPeriod) % 2 == 0;
}

// Shuts SDL down after every part of the window has been released.
struct SdlLibrary {
  SdlLibrary() = default;
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;
  ~SdlLibrary() {
    if (quit) SDL_Quit();
  }
  bool quit = true;  // false once the display is gone: SDL_Quit would talk to it
};

class WindowPlatform final : public Platform {
 public:
  explicit WindowPlatform(WindowOptions options)
      : options_(std::move(options)),
        display_(std::make_unique<WindowDisplay>(options_.scale, options_.fullscreen)) {
    catchDisplayLoss();
  }
  ~WindowPlatform() override {
    if (!lost_) return;
    // Releasing the window would talk to the X server that is gone: leave it to the exit.
    static WindowDisplay* const abandoned = display_.release();
    (void)abandoned;
    sdl_.quit = false;
  }
  WindowPlatform(const WindowPlatform&) = delete;
  WindowPlatform& operator=(const WindowPlatform&) = delete;

  void show(const ScreenModel& screen, WaitReason reason) override {
    reason_ = reason;
    withDisplay([&] {
      load(screen);
      if (options_.onCapture && reason != WaitReason::entryKey) {
        capture(reason);
      } else {
        redraw();
      }
    });
  }

  void present(const ScreenModel& screen) override {
    withDisplay([&] {
      load(screen);
      redraw();
    });
  }

  Key nextKey() override {
    for (;;) {
      if (closed_) return keyOfClosedWindow();
      if (lost_) return keyOfLostDisplay();
      if (!typed_.empty()) {
        const ScriptedKey key = typed_.front();
        typed_.pop_front();
        if (key) return *key;
        ring();  // a character that code page 437 lacks
        continue;
      }
      withDisplay([&] {
        SDL_Event event;
        if (waitForEvent(event)) {
          handle(event);
        } else {
          tick();
        }
      });
    }
  }

  // A tone where one can sound, and otherwise (or with --visual-bell) a flash of the window.
  void ring() override {
    if (!options_.visualBell && bell_.ring()) return;
    if (shownFrame_.pixels.empty()) return;  // nothing shown yet to flash
    flashUntil_ = SDL_GetTicks64() + kFlashLength;
    flashReported_ = false;
    withDisplay([&] {
      display_->load(WindowDisplay::flash, invertedFrame(shownFrame_));
      redraw();
    });
  }

  // Window events are still served during the pause; every key typed by its end is dropped.
  void pauseAndDiscardTypeahead() override {
    withDisplay([&] {
      const std::uint64_t end = SDL_GetTicks64() + kErrorPause;
      for (std::uint64_t now = SDL_GetTicks64(); now < end; now = SDL_GetTicks64()) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(end - now)) != 0) handle(event);
      }
      SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    });
    typed_.clear();
  }

  void finish(const ScreenModel& screen, const ProgramEnd&) override {
    withDisplay([&] {
      load(screen);
      if (options_.onCapture) {
        capture(std::nullopt);
      } else {
        redraw();
      }
    });
  }

 private:
  // Closing the window ends the program at once with status 0. During the error stop's key
  // wait it answers that wait instead, so that the stop still ends with its own status and
  // writes its message line.
  Key keyOfClosedWindow() const {
    if (reason_ == WaitReason::errorKey) return namedKey(KeyType::enter);
    throw ProgramEnd{0, {}, {}};
  }

  // The X server went away: during the error stop's key wait that answers the wait, as
  // closing the window does; anywhere else the run ends with status 1.
  Key keyOfLostDisplay() const {
    if (reason_ == WaitReason::errorKey) return namedKey(KeyType::enter);
    throw ProgramEnd{1, {}, "tolvanek: the X server of the window went away"};
  }

  // Runs a step that talks to the X server; once the server is gone, no step runs any more.
  template <typename Step>
  void withDisplay(Step&& step) {
    if (lost_) return;
    try {
      step();
    } catch (const DisplayLost&) {
      lost_ = true;
    }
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
    if (flashUntil_ != 0) {
      const std::uint64_t now = SDL_GetTicks64();
      wait = std::min<std::uint64_t>(wait, flashUntil_ > now ? flashUntil_ - now : 0);
    }
    if (wait == UINT64_MAX) return SDL_WaitEvent(&event) != 0;
    return SDL_WaitEventTimeout(&event, static_cast<int>(wait)) != 0;
  }

  void tick() {
    bell_.closeIfDone();
    if (flashUntil_ != 0 && SDL_GetTicks64() >= flashUntil_) {
      flashUntil_ = 0;
      redraw();
    }
    if (blinking_ && phaseAt(SDL_GetTicks64()) != drawnPhase_) blink();
  }

  // The same screen in its other phase: where the window can, without drawing it again.
  void blink() {
    if (flashUntil_ != 0) {
      redraw();
      return;
    }
    drawnPhase_ = phaseAt(SDL_GetTicks64());
    const WindowDisplay::Phase phase = drawnPhase_ ? WindowDisplay::on : WindowDisplay::off;
    if (!display_->showBlink(phase)) {
      display_->present(phase);
    } else if (options_.onServerBlink) {
      options_.onServerBlink();
    }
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
        if (togglesFullscreen(event.key.keysym)) {
          if (event.key.repeat == 0) display_->toggleFullscreen();
          return;
        }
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
    shownFrame_ = composeFrame(screen, {true, true});
    display_->load(WindowDisplay::on, shownFrame_);
    if (blinking_) display_->load(WindowDisplay::off, composeFrame(screen, {false, false}));
    if (flashUntil_ != 0) display_->load(WindowDisplay::flash, invertedFrame(shownFrame_));
  }

  void redraw() {
    drawnPhase_ = blinking_ ? phaseAt(SDL_GetTicks64()) : true;
    if (flashUntil_ != 0 && SDL_GetTicks64() < flashUntil_) {
      if (options_.onFlash && !flashReported_) {
        flashReported_ = true;
        WindowCapture picture;
        display_->present(WindowDisplay::flash, &picture);
        options_.onFlash(picture);
      } else {
        display_->present(WindowDisplay::flash);
      }
      return;
    }
    display_->present(drawnPhase_ ? WindowDisplay::on : WindowDisplay::off);
  }

  // Captures always show the "on" phase, as the headless pictures do.
  void capture(std::optional<WaitReason> reason) {
    drawnPhase_ = true;
    WindowCapture picture;
    picture.reason = reason;
    display_->present(WindowDisplay::on, &picture);
    options_.onCapture(picture);
  }

  WindowOptions options_;
  SdlLibrary sdl_;
  std::unique_ptr<WindowDisplay> display_;
  Bell bell_;
  WaitReason reason_ = WaitReason::entryStart;
  bool blinking_ = false;
  bool drawnPhase_ = true;
  IndexedImage shownFrame_;       // the "on" picture of the shown screen
  std::uint64_t flashUntil_ = 0;  // SDL ticks; 0 while the bell's flash is not shown
  bool flashReported_ = false;
  std::deque<ScriptedKey> typed_;  // keys of events already taken from SDL's queue
  bool closed_ = false;
  bool lost_ = false;  // the X server is gone
};

}  // namespace

std::unique_ptr<Platform> openWindow(WindowOptions options) {
  return std::make_unique<WindowPlatform>(std::move(options));
}

std::unique_ptr<Platform> startWindowFrontEnd(const FrontEndOptions& options) {
  WindowOptions window;
  window.scale = options.scale;
  window.fullscreen = options.fullscreen;
  window.visualBell = options.visualBell;
  return openWindow(std::move(window));
}

}  // namespace tolvanek
