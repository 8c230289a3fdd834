// The entry of the terminal front end's module.

#include <type_traits>

#include "platform/front_end_module.h"
#include "platform/terminal/terminal_platform.h"

extern "C" [[gnu::visibility("default")]] tolvanek::ModuleFrontEnd* tolvanek_start_front_end(
    const tolvanek::FrontEndOptions& options, tolvanek::ModuleFailure& failure) noexcept {
  return tolvanek::startGuarded([&] { return tolvanek::startTerminalFrontEnd(options); }, failure);
}

static_assert(std::is_same_v<decltype(&tolvanek_start_front_end), tolvanek::StartFrontEndModule>);
