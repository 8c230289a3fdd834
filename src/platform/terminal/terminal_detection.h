// What the terminal tells about itself before curses takes it over: its answer to the primary
// device attributes query, found in the input among whatever the user typed meanwhile.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace tolvanek {

// The bytes read from the terminal while asking, sorted out.
struct TerminalAnswers {
  std::string deviceAttributes;   // "ESC [ ? 63 ; 1 ; 4 c", or empty when none came
  bool positionReported = false;  // the cursor position report came: nothing more is coming
  std::string typed;              // every other byte, in order: keys typed meanwhile
};

// Sorts `input` (bytes read from the terminal after the two queries) into the answers and the
// typed keys. A report cut short at the end of the input counts as typed.
TerminalAnswers sortTerminalInput(std::string_view input);

// The length of the terminal report (a device attributes answer ESC [ ? ... c, or a cursor
// position report ESC [ row ; column R) at the start of `input`: 0 when `input` does not start
// with a complete one.
std::size_t terminalReportLength(std::string_view input);

// Sends the primary device attributes query and then the cursor position query, which every
// terminal answers, and reads until the second answer has come or `limit` has passed. Needs
// standard input and output to be the terminal; its modes are the same afterwards.
TerminalAnswers askTerminal(std::chrono::milliseconds limit);

}  // namespace tolvanek
