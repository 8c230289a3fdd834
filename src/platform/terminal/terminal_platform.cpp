// The terminal front end: the screen model drawn in the terminal the program runs in, keys
// read from it, the bell rung in it.

#include "platform/terminal/terminal_platform.h"

#include <cstdio>
#include <optional>

#include "platform/terminal/curses_api.h"
#include "platform/terminal/graphics_image.h"
#include "platform/terminal/key_decoding.h"
#include "platform/terminal/screen_drawing.h"
#include "platform/terminal/terminal_lifetime.h"

namespace tolvanek {
namespace {

// How long the error stop waits before it drops the keys typed ahead.
constexpr int kErrorPauseMilliseconds = 300;

// A signal from outside ends the run with the shell's convention: 128 + its number.
constexpr int kSignalStatusBase = 128;
// The terminal went away without a signal: ended as by SIGHUP.
constexpr int kHangUpStatus = kSignalStatusBase + 1;

bool stopsTheProgram(const Key& key) {
  return key.type == KeyType::ctrlBreak || (key.type == KeyType::control && key.code == 'C');
}

class TerminalPlatform final : public Platform {
 public:
  explicit TerminalPlatform(ImageProtocol protocol) : drawing_(protocol) {}
  ~TerminalPlatform() override { lifetime_.restore(); }

  void show(const ScreenModel& screen, WaitReason) override {
    shown_ = screen;
    const bool resized = followResize();
    drawing_.draw(*shown_, resized);
  }

  Key nextKey() override {
    for (;;) {
      if (followResize() && shown_) drawing_.draw(*shown_, true);
      wint_t value = 0;
      const int status = wget_wch(stdscr, &value);
      if (status == ERR) {
        if (!lifetime_.waitForInput()) throw ProgramEnd{kHangUpStatus, {}, {}};
        continue;
      }
      const KeyEvent event = decoder_.decode(status, value);
      switch (event.kind) {
        case KeyEvent::Kind::resize:
          if (shown_) drawing_.draw(*shown_, true);
          continue;
        case KeyEvent::Kind::bell:
          ring();
          continue;
        case KeyEvent::Kind::none:
          continue;
        case KeyEvent::Kind::key:
          break;
      }
      // Typing blind into a screen that cannot be seen helps nobody; stopping still works.
      if (drawing_.showsNotice() && !stopsTheProgram(event.key)) {
        ring();
        continue;
      }
      return event.key;
    }
  }

  void ring() override { beep(); }

  void pauseAndDiscardTypeahead() override {
    if (shown_) drawing_.draw(*shown_, false);
    lifetime_.pause(kErrorPauseMilliseconds);
    flushinp();
  }

  void finish(const ScreenModel&, const ProgramEnd& end) override {
    lifetime_.restore();
    // Written once the terminal is back, so that it stays readable in the shell.
    if (!end.errorLine.empty()) std::fprintf(stderr, "%s\n", end.errorLine.c_str());
    if (!end.note.empty()) std::fprintf(stderr, "%s\n", end.note.c_str());
  }

 private:
  // Handles the signals that arrived: an ending one ends the run; returns whether the
  // terminal changed its size.
  bool followResize() {
    const Wakeups wakeups = lifetime_.takeWakeups();
    if (wakeups.endSignal != 0) throw ProgramEnd{kSignalStatusBase + wakeups.endSignal, {}, {}};
    if (wakeups.resized) lifetime_.followSize();
    return wakeups.resized;
  }

  TerminalLifetime lifetime_;
  KeyDecoder decoder_;
  ScreenDrawing drawing_;
  std::optional<ScreenModel> shown_;
};

}  // namespace

std::unique_ptr<Platform> startTerminalFrontEnd(const FrontEndOptions&) {
  // Asked before curses starts, while the terminal still answers on a quiet line.
  const ImageProtocol protocol = detectImageProtocol();
  return std::make_unique<TerminalPlatform>(protocol);
}

}  // namespace tolvanek
