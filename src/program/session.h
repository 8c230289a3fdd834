// What every stage of a pass works with: the console, the design state, the folder that
// stands for drive C: (where the resistor tables are found) and the file system they are read
// through.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "program/design_state.h"
#include "program/file_system.h"

namespace tolvanek {

// The last results screen shown: the design state as the calculation left it (before the panel
// scaled its values for showing), the heading ("notch 60 Hz, 5 %") and each part as the panel
// shows it ("R1 2.7 KΩ"). The terminal leaves it in the shell when the program ends.
struct ShownDesign {
  DesignState state;
  std::string heading;
  std::vector<std::string> parts;
};

struct Session {
  Console& console;
  DesignState state;
  std::filesystem::path driveC;
  FileSystem& files;
  std::optional<ShownDesign> shownDesign{};

  bool aborted() const { return state.abortFlag == kTrue; }
};

}  // namespace tolvanek
