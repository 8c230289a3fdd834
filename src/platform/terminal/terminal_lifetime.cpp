#include "platform/terminal/terminal_lifetime.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/terminal/curses_api.h"
// The terminal description alone, read without starting curses. Last: it defines a macro
// for every capability name.
#include <ncursesw/term.h>

namespace tolvanek {
namespace {

// The signals that end the program from outside, the one that reports a new size, and the
// one that asks it to stop for a while (the shell's job control).
constexpr std::array<int, 6> kSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP};

// The self-pipe: a signal handler writes the signal's number, the key wait polls the other
// end. Signal handlers can reach only globals.
int gPipeRead = -1;
int gPipeWrite = -1;
std::array<struct sigaction, kSignals.size()> gPreviousActions{};

// The terminal in use, so that std::terminate still gives the terminal back: the handler set
// here is the module's runtime's, for a fault inside the module; the program's runtime has its
// own, which calls restoreActiveTerminal through the module's table
// (platform/front_end_module.h).
TerminalLifetime* gActive = nullptr;
std::terminate_handler gPreviousTerminate = nullptr;

extern "C" void noteSignal(int number) {
  const int savedErrno = errno;
  const auto byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const ssize_t written = write(gPipeWrite, &byte, 1);
  errno = savedErrno;
}

[[noreturn]] void restoreThenTerminate() {
  restoreActiveTerminal();
  if (gPreviousTerminate) gPreviousTerminate();
  std::abort();
}

void makePipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error(std::string("cannot create a pipe: ") + std::strerror(errno));
  }
  gPipeRead = ends[0];
  gPipeWrite = ends[1];
}

void closePipe() {
  if (gPipeRead >= 0) close(gPipeRead);
  if (gPipeWrite >= 0) close(gPipeWrite);
  gPipeRead = gPipeWrite = -1;
}

// curses reads wide characters through the C library, which needs a UTF-8 character type.
// Only LC_CTYPE is taken from the environment: numbers keep the "C" decimal point.
void requireUtf8Locale() {
  const char* before = std::setlocale(LC_CTYPE, nullptr);
  const std::string previous = before ? before : "C";
  std::setlocale(LC_CTYPE, "");
  const std::string codeset = nl_langinfo(CODESET);
  if (codeset == "UTF-8") return;
  std::setlocale(LC_CTYPE, previous.c_str());
  throw std::runtime_error(
      "the terminal screen needs a UTF-8 locale, and this one uses " + codeset +
      "; set LANG=C.UTF-8 (or another UTF-8 locale), or run with --window or --headless");
}

// The terminal description, read without a word to the terminal: it must exist and be able to
// move the cursor to any cell, which every screen needs.
void requireCursorAddressing() {
  const char* term = std::getenv("TERM");
  const std::string name = term ? term : "";
  if (name.empty()) throw std::runtime_error("TERM is not set: the terminal type is unknown");
  int problem = 0;
  if (setupterm(name.c_str(), STDOUT_FILENO, &problem) != OK) {
    throw std::runtime_error("the terminal type TERM=" + name +
                             " has no terminal description (terminfo entry) on this system");
  }
  const char* address = tigetstr("cup");
  const bool canAddress = address && address != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  if (!canAddress) {
    throw std::runtime_error("the terminal type TERM=" + name +
                             " cannot place the cursor, which the screens need");
  }
}

}  // namespace

void restoreActiveTerminal() noexcept {
  if (gActive) gActive->restore();
}

void requireUsableTerminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw std::runtime_error("standard input and output must be a terminal for --terminal");
  }
  requireUtf8Locale();
  requireCursorAddressing();
  // The size needs no check here: a terminal too small for the screens shows the notice that
  // says so, and one that tells no size at all (a serial line) is taken at its description's.
}

TerminalLifetime::TerminalLifetime(const std::string& typedAhead) {
  makePipe();
  // Our handlers come first, so that curses installs none of its own for these signals.
  installSignalHandlers();
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (!screen) {
    restoreSignalHandlers();
    closePipe();
    const char* term = std::getenv("TERM");
    throw std::runtime_error(std::string("cannot use the terminal type TERM=") +
                             (term ? term : "(unset)"));
  }
  screen_ = screen;
  active_ = true;
  gActive = this;
  gPreviousTerminate = std::set_terminate(restoreThenTerminate);

  raw();  // Ctrl+C arrives as a key, never as SIGINT
  noecho();
  nonl();  // Enter (CR) and Ctrl+J (LF) stay apart
  set_escdelay(25);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  nodelay(stdscr, TRUE);  // the waiting happens in waitForInput
  // Pushed back last first: curses reads its pushed-back input from the newest.
  for (auto byte = typedAhead.rbegin(); byte != typedAhead.rend(); ++byte) {
    ungetch(static_cast<unsigned char>(*byte));
  }
  curs_set(0);
  if (has_colors()) {
    start_color();
    // Without this, curses takes the terminal's own colours for white on black and leaves
    // them out, which shows the screens' white and black in the colours of a light-themed
    // terminal. Now every cell's colours are sent; only the margins keep the terminal's own.
    use_default_colors();
  }
}

TerminalLifetime::~TerminalLifetime() {
  restore();
}

namespace {

// Back to the terminal's own cursor shape, if the shape could be changed at all.
// Written straight to the terminal: curses' putp would leave it in the C library's buffer.
void resetCursorShape() {
  const char* resetShape = tigetstr("Se");
  if (resetShape && resetShape != reinterpret_cast<const char*>(-1)) {
    [[maybe_unused]] const ssize_t written =
        write(STDOUT_FILENO, resetShape, std::strlen(resetShape));
  }
}

}  // namespace

void TerminalLifetime::restore() {
  if (!active_) return;
  active_ = false;
  resetCursorShape();
  endwin();
  delscreen(static_cast<SCREEN*>(screen_));
  screen_ = nullptr;
  std::set_terminate(gPreviousTerminate);
  gActive = nullptr;
  restoreSignalHandlers();
  closePipe();
}

void TerminalLifetime::installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: the wait must wake up
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i], &action, &gPreviousActions[i]);
    // A shell without job control starts the program with SIGTSTP ignored: it stays so.
    if (kSignals[i] == SIGTSTP && gPreviousActions[i].sa_handler == SIG_IGN) {
      sigaction(SIGTSTP, &gPreviousActions[i], nullptr);
    }
  }
}

void TerminalLifetime::restoreSignalHandlers() {
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i], &gPreviousActions[i], nullptr);
  }
}

bool TerminalLifetime::waitForInput() {
  std::array<pollfd, 2> fds = {{{STDIN_FILENO, POLLIN, 0}, {gPipeRead, POLLIN, 0}}};
  if (poll(fds.data(), fds.size(), -1) < 0) return true;  // EINTR: a signal, seen by the caller
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
  if (fds[0].revents & POLLIN) {
    // Readable with nothing to read is the end of input: the terminal has gone.
    int pending = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &pending) == 0 && pending == 0) return false;
  }
  return true;
}

void TerminalLifetime::pause(int milliseconds) {
  pollfd signals = {gPipeRead, POLLIN, 0};
  poll(&signals, 1, milliseconds);
}

Wakeups TerminalLifetime::takeWakeups() {
  Wakeups wakeups;
  unsigned char bytes[64];
  ssize_t count;
  while ((count = read(gPipeRead, bytes, sizeof bytes)) > 0) {
    for (ssize_t i = 0; i < count; ++i) {
      if (bytes[i] == SIGWINCH) {
        wakeups.resized = true;
      } else if (bytes[i] == SIGTSTP) {
        wakeups.suspended = true;
      } else if (wakeups.endSignal == 0) {
        wakeups.endSignal = bytes[i];
      }
    }
  }
  return wakeups;
}

void TerminalLifetime::followSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
}

void TerminalLifetime::suspend() {
  resetCursorShape();
  endwin();
  // Stopped for real by the signal's own action, here and now; the program goes on below
  // once it is continued (SIGCONT).
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  // The next refresh takes the terminal over again; the size may have changed meanwhile.
  followSize();
}

}  // namespace tolvanek
