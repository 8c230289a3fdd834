// The `design` subcommand of the program's command line.
#pragma once

#include <filesystem>

#include "command/design_command.h"
#include "program/file_system.h"

namespace CLI {
class App;
}

namespace tolvanek {

class DesignCommandLine {
 public:
  // Adds the subcommand and its options to `cli`; they are filled in while the line is read.
  DesignCommandLine(CLI::App& cli, std::filesystem::path defaultDriveC);
  // Runs the parsed command on the standard streams.
  int run(FileSystem& files);

 private:
  DesignOptions options_;
};

}  // namespace tolvanek
