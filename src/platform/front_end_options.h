// What the command line asks of the front end: which one, and the settings each one takes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tolvanek {

enum class FrontEndKind { automatic, headless, terminal, window };

struct FrontEndOptions {
  FrontEndKind kind = FrontEndKind::automatic;
  std::string keysFile;  // headless: the key script, "-" for standard input
  std::optional<std::filesystem::path> dumpDirectory;
  // Window: whole-number scale of the 640 x 480 picture; without one, the largest (up to 3)
  // whose window fits the desktop.
  std::optional<int> scale;
  bool fullscreen = false;
  bool quiet = false;       // terminal: leave no line about the last design in the shell at the end
  bool visualBell = false;  // window: a flash for the bell, even where a tone can sound
};

}  // namespace tolvanek
