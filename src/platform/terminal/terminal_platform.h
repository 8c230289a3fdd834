// The terminal front end: the screens shown in the terminal the program runs in.
#pragma once

#include <memory>

#include "console/platform.h"
#include "platform/front_end_options.h"

namespace tolvanek {

// Takes over the terminal; the returned front end restores it when destroyed.
// Throws std::runtime_error when the terminal cannot be used.
std::unique_ptr<Platform> startTerminalFrontEnd(const FrontEndOptions& options);

}  // namespace tolvanek
