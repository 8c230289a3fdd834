// How a run ends. Failures and the end of the program unwind to main as exceptions, so
// that every front end gets the chance to restore the terminal or close its window.
#pragma once

#include <string>

#include "console/source_location.h"

namespace tolvanek {

// A failing console, number or table operation. The driver catches it and runs the error
// stop, which shows the message of `number` and the place of the failing call.
struct ConsoleError {
  int number;
  SourceLocation where;
};

[[noreturn]] inline void raiseError(int number, SourceLocation where = SourceLocation::current()) {
  throw ConsoleError{number, where};
}

// The program is over. `errorLine` is the error stop's message line, empty for any other end;
// `note` is a one-line explanation for standard error (an exhausted key script, for example).
struct ProgramEnd {
  int status = 0;
  std::string errorLine;
  std::string note;
  // The last design shown, as one line for the shell once the screen is given back; empty
  // when none was shown.
  std::string design{};
};

}  // namespace tolvanek
