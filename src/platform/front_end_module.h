// The terminal and the window front ends are shared objects of their own, loaded only when
// one of them is started, so that a headless run never maps ncurses, chafa or SDL. Each module
// exports one function, which starts its front end behind the Platform interface.
#pragma once

#include "console/platform.h"
#include "platform/front_end_options.h"

namespace tolvanek {

// The module's entry: a new front end for `options`, owned by the caller. Throws
// std::runtime_error, as the front end's own start does, when it cannot start.
using StartFrontEndModule = Platform* (*)(const FrontEndOptions& options);

inline constexpr const char* kFrontEndModuleEntry = "tolvanek_start_front_end";

}  // namespace tolvanek
