// The `design` subcommand of the program's command line.
#pragma once

#include <filesystem>
#include <iosfwd>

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
  // Runs it on the given streams instead (the web page's calculator): a batch's rows go to
  // `out` too. A single design's record comes from `cache` when it holds the same design's.
  int run(FileSystem& files, std::istream& in, std::ostream& out, std::ostream& err,
          DesignRecordCache* cache = nullptr);
  // The options as read from the line.
  const DesignOptions& options() const { return options_; }

 private:
  DesignOptions options_;
};

}  // namespace tolvanek
