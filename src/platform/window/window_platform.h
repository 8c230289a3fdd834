// The window front end: the screens shown pixel for pixel in a window of the program's own.
#pragma once

#include <memory>

#include "console/platform.h"
#include "platform/front_end.h"

namespace tolvanek {

// Opens the window; the returned front end closes it when destroyed.
// Throws std::runtime_error when no display can be opened.
std::unique_ptr<Platform> startWindowFrontEnd(const FrontEndOptions& options);

}  // namespace tolvanek
