// The terminal front end: the screen model drawn in the terminal the program runs in, keys
// read from it, the bell rung in it.

#include "platform/terminal/terminal_platform.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/curses_api.h"
#include "platform/terminal/graphics_image.h"
#include "platform/terminal/key_decoding.h"
#include "platform/terminal/screen_drawing.h"
#include "platform/terminal/terminal_detection.h"
#include "platform/terminal/terminal_lifetime.h"

namespace tolvanek {
namespace {

// How long the error stop waits before it drops the keys typed ahead.
constexpr int kErrorPauseMilliseconds = 300;

// How long a terminal gets to answer its two queries at start-up. Every terminal answers the
// second (the cursor position) at once; this is for a line that has gone quiet.
constexpr std::chrono::milliseconds kAnswerLimit{250};

// A signal from outside ends the run with the shell's convention: 128 + its number.
constexpr int kSignalStatusBase = 128;
// The terminal went away without a signal: ended as by SIGHUP.
constexpr int kHangUpStatus = kSignalStatusBase + 1;
// Ctrl+C at the size notice ends the program as the break stop does.
constexpr int kBreakStatus = 0;

bool stopsTheProgram(const Key& key) {
  return key.type == KeyType::ctrlBreak || (key.type == KeyType::control && key.code == 'C');
}

class TerminalPlatform final : public Platform {
 public:
  TerminalPlatform(ImageProtocol protocol, const std::string& typedAhead, bool quiet)
      : lifetime_(typedAhead), drawing_(protocol), quiet_(quiet) {}
  ~TerminalPlatform() override { lifetime_.restore(); }

  void show(const ScreenModel& screen, WaitReason) override {
    shown_ = screen;
    const bool repaint = followSignals();
    drawing_.draw(*shown_, repaint);
  }

  void present(const ScreenModel& screen) override { show(screen, WaitReason::entryKey); }

  Key nextKey() override {
    for (;;) {
      if (followSignals() && shown_) drawing_.draw(*shown_, true);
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
      if (event.key.type == KeyType::esc && swallowReport()) continue;
      if (drawing_.showsNotice()) {
        // Typing blind into a screen that cannot be seen helps nobody; stopping ends it all.
        if (stopsTheProgram(event.key)) throw ProgramEnd{kBreakStatus, {}, {}};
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

  // The terminal is back before main writes the end's note, so that it stays readable.
  void finish(const ScreenModel&, const ProgramEnd& end) override {
    lifetime_.restore();
    // The parts stay on the ordinary screen, to be copied from there.
    if (end.status == 0 && !end.design.empty() && !quiet_) {
      std::fputs(end.design.c_str(), stdout);
    }
  }

 private:
  // Handles the signals that arrived: an ending one ends the run, a stop stops it; returns
  // whether the screen is to be drawn anew.
  bool followSignals() {
    const Wakeups wakeups = lifetime_.takeWakeups();
    if (wakeups.endSignal != 0) throw ProgramEnd{kSignalStatusBase + wakeups.endSignal, {}, {}};
    if (wakeups.suspended) {
      lifetime_.suspend();
      drawing_.forgetCursor();
    }
    if (wakeups.resized) lifetime_.followSize();
    return wakeups.resized || wakeups.suspended;
  }

  // A terminal's report that comes late (the answer to the device query after its wait)
  // reads as Esc and then plain characters. It is dropped whole; anything else read here is
  // put back for the keys that follow.
  bool swallowReport() {
    std::string report = "\x1b";
    std::vector<std::pair<int, wint_t>> read;
    for (;;) {
      wint_t value = 0;
      const int status = wget_wch(stdscr, &value);
      if (status == ERR) break;
      read.emplace_back(status, value);
      if (status != OK || value > 0x7f) break;
      report += static_cast<char>(value);
      if (terminalReportLength(report) == report.size()) return true;
      const bool mayGoOn =
          value == '[' || value == '?' || value == ';' || (value >= '0' && value <= '9');
      if (!mayGoOn) break;
    }
    for (auto item = read.rbegin(); item != read.rend(); ++item) {
      if (item->first == OK) {
        unget_wch(static_cast<wchar_t>(item->second));
      } else {
        ungetch(static_cast<int>(item->second));
      }
    }
    return false;
  }

  TerminalLifetime lifetime_;
  KeyDecoder decoder_;
  ScreenDrawing drawing_;
  std::optional<ScreenModel> shown_;
  bool quiet_;
};

}  // namespace

std::unique_ptr<Platform> startTerminalFrontEnd(const FrontEndOptions& options) {
  // Nothing reaches the terminal before it is known to be usable.
  requireUsableTerminal();
  ImageProtocol protocol = imageProtocolFromEnvironment();
  std::string typedAhead;
  if (protocol == ImageProtocol::none && worthAskingForSixels()) {
    // Asked before curses starts, while the terminal still answers on a quiet line.
    TerminalAnswers answers = askTerminal(kAnswerLimit);
    if (answerOffersSixels(answers.deviceAttributes)) protocol = ImageProtocol::sixel;
    typedAhead = std::move(answers.typed);
  }
  return std::make_unique<TerminalPlatform>(protocol, typedAhead, options.quiet);
}

}  // namespace tolvanek
