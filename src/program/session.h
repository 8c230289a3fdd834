// What every stage of a pass works with: the console, the design state, the folder that
// stands for drive C: (where the resistor tables are found) and the file system they are read
// through.
#pragma once

#include <filesystem>
#include <string>

#include "console/console.h"
#include "program/design_state.h"
#include "program/file_system.h"

namespace tolvanek {

struct Session {
  Console& console;
  DesignState state;
  std::filesystem::path driveC;
  FileSystem& files;
  // The last results screen shown, as one line ("notch 60 Hz, 5 %: R1 2.7 KΩ, ..."): what the
  // terminal leaves in the shell when the program ends.
  std::string shownDesign{};

  bool aborted() const { return state.abortFlag == kTrue; }
};

}  // namespace tolvanek
