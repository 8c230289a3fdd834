// Taking over the terminal and giving it back: the UTF-8 check, curses in raw mode on the
// alternate screen, and the signals that end the program or resize the screen from outside.
#pragma once

#include <string>

namespace tolvanek {

// Checks, without sending anything to the terminal, that the program can use it: standard
// input and output are a terminal, the locale is UTF-8 (taken for the character type), the
// terminal description exists and can place the cursor. Throws std::runtime_error with the reason
// when not.
void requireUsableTerminal();

// Gives the terminal in use back at once, as TerminalLifetime::restore does; nothing when none
// is in use. For a terminate handler.
void restoreActiveTerminal() noexcept;

// What woke the key wait besides a key.
struct Wakeups {
  int endSignal = 0;       // SIGTERM, SIGHUP, SIGINT or SIGQUIT sent from outside; 0 for none
  bool resized = false;    // the terminal changed its size
  bool suspended = false;  // SIGTSTP asked the program to stop for a while
};

class TerminalLifetime {
 public:
  // Takes over the terminal on standard input and output, which requireUsableTerminal has
  // accepted. `typedAhead` is what was typed before (while the terminal was asked about
  // itself): the first keys read. Throws std::runtime_error when curses cannot start.
  explicit TerminalLifetime(const std::string& typedAhead = {});
  ~TerminalLifetime();
  TerminalLifetime(const TerminalLifetime&) = delete;
  TerminalLifetime& operator=(const TerminalLifetime&) = delete;

  // Gives the terminal back exactly as it was: cursor shape and visibility, modes, colours,
  // the normal screen; the signal handlers of before. Safe to call more than once.
  void restore();

  // Blocks until the terminal has input or a signal arrives, using no CPU meanwhile.
  // Returns false when the terminal is gone (hung up).
  bool waitForInput();
  // Like waitForInput, but for at most `milliseconds`; never reports a hang-up.
  void pause(int milliseconds);
  // Collects the signals that arrived since the last call.
  Wakeups takeWakeups();
  // Follows the terminal's new size (after a resize wakeup).
  void followSize();
  // Gives the terminal back for as long as the program is stopped (after a suspend wakeup),
  // and takes it over again once it continues. The screen is then to be drawn anew.
  void suspend();

 private:
  void installSignalHandlers();
  void restoreSignalHandlers();

  bool active_ = false;
  void* screen_ = nullptr;  // the curses SCREEN
};

}  // namespace tolvanek
