// What every stage of a pass works with: the console, the design state, the folder that
// stands for drive C: (where the resistor tables are found) and the file system they are read
// through.
#pragma once

#include <filesystem>

#include "console/console.h"
#include "program/design_state.h"
#include "program/file_system.h"

namespace tolvanek {

struct Session {
  Console& console;
  DesignState state;
  std::filesystem::path driveC;
  FileSystem& files;

  bool aborted() const { return state.abortFlag == kTrue; }
};

}  // namespace tolvanek
