#include "platform/terminal/terminal_detection.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace tolvanek {
namespace {

bool isParameter(char c) {
  return (c >= '0' && c <= '9') || c == ';';
}

}  // namespace

std::size_t terminalReportLength(std::string_view input) {
  if (input.size() < 3 || input[0] != '\x1b' || input[1] != '[') return 0;
  const bool attributes = input[2] == '?';
  std::size_t end = attributes ? 3 : 2;
  while (end < input.size() && isParameter(input[end])) ++end;
  if (end == input.size() || end == (attributes ? 3u : 2u)) return 0;
  if (attributes && input[end] == 'c') return end + 1;
  // A position report is two numbers: "ESC [ 5 R" would be a key (F3 in some terminals).
  const std::string_view numbers = input.substr(2, end - 2);
  if (!attributes && input[end] == 'R' && numbers.find(';') != std::string_view::npos) {
    return end + 1;
  }
  return 0;
}

TerminalAnswers sortTerminalInput(std::string_view input) {
  TerminalAnswers answers;
  std::size_t at = 0;
  while (at < input.size()) {
    const std::size_t length = terminalReportLength(input.substr(at));
    if (length == 0) {
      answers.typed += input[at++];
      continue;
    }
    const std::string_view report = input.substr(at, length);
    if (report.back() == 'c') {
      answers.deviceAttributes = report;
    } else {
      answers.positionReported = true;
    }
    at += length;
  }
  return answers;
}

TerminalAnswers askTerminal(std::chrono::milliseconds limit) {
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return {};
  // Every byte as typed, as the program reads keys later: no line editing, no echo, Enter
  // still a carriage return, Ctrl+C and Ctrl+S still keys.
  termios quiet = saved;
  quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  quiet.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0) return {};
  std::string input;
  TerminalAnswers answers;
  constexpr std::string_view kQueries = "\x1b[c\x1b[6n";
  if (write(STDOUT_FILENO, kQueries.data(), kQueries.size()) ==
      static_cast<ssize_t>(kQueries.size())) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd ready = {STDIN_FILENO, POLLIN, 0};
      const int polled = poll(&ready, 1, static_cast<int>(left.count()));
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) break;
      char bytes[256];
      const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
      if (count <= 0) break;
      input.append(bytes, static_cast<std::size_t>(count));
      // The position report answers the second query: the first has been answered by now,
      // or never will be.
      if (input.back() == 'R' && sortTerminalInput(input).positionReported) break;
    }
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return sortTerminalInput(input);
}

}  // namespace tolvanek
