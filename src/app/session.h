// What every stage of a pass works with: the console, the design state, and the folder that
// stands for drive C: (where the resistor tables are found).
#pragma once

#include <filesystem>

#include "app/design_state.h"
#include "console/console.h"

namespace tolvanek {

struct Session {
  Console& console;
  DesignState state;
  std::filesystem::path driveC;

  bool aborted() const { return state.abortFlag == kTrue; }
};

}  // namespace tolvanek
