// Taking over the terminal and giving it back: the UTF-8 check, curses in raw mode on the
// alternate screen, and the signals that end the program or resize the screen from outside.
#pragma once

namespace tolvanek {

// What woke the key wait besides a key.
struct Wakeups {
  int endSignal = 0;     // SIGTERM, SIGHUP or SIGINT sent from outside; 0 for none
  bool resized = false;  // the terminal changed its size
};

class TerminalLifetime {
 public:
  // Takes over the terminal on standard input and output. Throws std::runtime_error when they
  // are not a terminal, the locale is not UTF-8 or the terminal type is unknown.
  TerminalLifetime();
  ~TerminalLifetime();
  TerminalLifetime(const TerminalLifetime&) = delete;
  TerminalLifetime& operator=(const TerminalLifetime&) = delete;

  // Gives the terminal back exactly as it was: cursor shape and visibility, modes, colours,
  // the normal screen; the signal handlers of before. Safe to call more than once.
  void restore();
  bool active() const { return active_; }

  // Blocks until the terminal has input or a signal arrives, using no CPU meanwhile.
  // Returns false when the terminal is gone (hung up).
  bool waitForInput();
  // Like waitForInput, but for at most `milliseconds`; never reports a hang-up.
  void pause(int milliseconds);
  // Collects the signals that arrived since the last call.
  Wakeups takeWakeups();
  // Follows the terminal's new size (after a resize wakeup).
  void followSize();

 private:
  void installSignalHandlers();
  void restoreSignalHandlers();

  bool active_ = false;
  void* screen_ = nullptr;  // the curses SCREEN
};

}  // namespace tolvanek
