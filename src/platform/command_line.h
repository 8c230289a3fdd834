// The screen program's command line: which front end, its options, and the folder of drive C:.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/front_end_options.h"

namespace CLI {
class App;
}

namespace tolvanek {

// A usage error's exit status.
inline constexpr int kUsageStatus = 2;

struct CommandLine {
  FrontEndOptions frontEnd;
  std::filesystem::path driveC;
};

// What the command line asks for: either a run with `commandLine`, or an immediate end with
// `status`, `output` for standard output (--help, --version) or `error`, one line
// "tolvanek: ..." for standard error (a usage error, status 2).
struct ParsedCommandLine {
  bool run = false;
  bool subcommand = false;  // a command that `addCommands` added was chosen: the caller runs it
  CommandLine commandLine;
  int status = 0;
  std::string output;
  std::string error;
};

// Reads the arguments after the program's name. `defaultDriveC` stands for drive C: unless
// --drive-c names another folder. The --dump folder is made here when it is not there yet,
// so that a name that cannot be a folder is a usage error before anything runs.
// `addCommands` adds further commands to the parser (the design command); what it binds to
// the parser is filled in while the line is read, and the parser is gone when this returns.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments,
                                   const std::filesystem::path& defaultDriveC,
                                   const std::function<void(CLI::App&)>& addCommands = {});

}  // namespace tolvanek
