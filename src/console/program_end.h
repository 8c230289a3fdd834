// How a run ends. Failures and the end of the program unwind to main as exceptions, so
// that every front end gets the chance to restore the terminal or close its window.
#pragma once

#include <string>

#include "console/source_location.h"

namespace tolvanek {

// A failing console, number or table operation. The driver catches it and runs the error
// stop, which shows the message of `number` and the place of the failing call. `subject` names
// what failed where that is known (a table file: its drive C: path and where that lies here);
// it is told on standard error, never on the screen.
struct ConsoleError {
  int number;
  SourceLocation where;
  std::string subject;
};

[[noreturn]] inline void raiseError(int number, SourceLocation where = SourceLocation::current()) {
  throw ConsoleError{number, where, {}};
}

// The program is over. `errorLine` is the error stop's message line, empty for any other end;
// `note` is the one line "tolvanek: ..." that main writes to standard error once the screen
// is restored (an error stop's message and subject, an exhausted key script), or empty.
struct ProgramEnd {
  int status = 0;
  std::string errorLine;
  std::string note;
  // What the terminal leaves in the shell once the screen is given back: the last design shown,
  // as lines each ended by a line feed (main fills it in); empty when none was shown.
  std::string design{};
};

}  // namespace tolvanek
