// Choosing and starting a front end from the command line.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "console/platform.h"

namespace tolvanek {

enum class FrontEndKind { automatic, headless, terminal, window };

struct FrontEndOptions {
  FrontEndKind kind = FrontEndKind::automatic;
  std::string keysFile;  // headless: the key script, "-" for standard input
  std::optional<std::filesystem::path> dumpDirectory;
  int scale = 2;  // window: whole-number scale of the 640 x 480 picture
  bool fullscreen = false;
};

// Starts the front end the options name. With none named, the terminal when standard input
// and output are terminals, and otherwise headless with keys from standard input and the
// text of every snapshot on standard output. Throws KeyScriptError for a bad key script
// (a usage error) and std::runtime_error when the front end cannot start.
std::unique_ptr<Platform> startFrontEnd(const FrontEndOptions& options);

}  // namespace tolvanek
