// Running `tolvanek design ...` from a test: its exit status, standard output and error.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/headless_run.h"

namespace tolvanek::testing {

struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the built program with `arguments` (shell words) and `input` on standard input, in a
// folder of its own that holds the files it writes, under `locale` (LC_ALL).
inline CommandRun runCommand(const std::string& arguments, const std::string& input = "",
                             const std::string& driveC = TOLVANEK_BUILD_DRIVE_C,
                             const std::string& locale = "C.UTF-8") {
  const ScratchFolder scratch("command");
  const fs::path& folder = scratch.path();
  std::ofstream(folder / "in") << input;
  const std::string command = "cd " + folder.string() + " && LC_ALL=" + locale + " " +
                              TOLVANEK_BINARY + " design --drive-c '" + driveC + "' " + arguments +
                              " <in >out 2>err";
  const int status = std::system(command.c_str());
  CommandRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(folder / "out"),
                 readFile(folder / "err")};
  return run;
}

}  // namespace tolvanek::testing
