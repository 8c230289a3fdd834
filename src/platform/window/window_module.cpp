// The entry of the window front end's module.

#include <type_traits>

#include "platform/front_end_module.h"
#include "platform/window/window_platform.h"

extern "C" [[gnu::visibility("default")]] tolvanek::Platform* tolvanek_start_front_end(
    const tolvanek::FrontEndOptions& options) {
  return tolvanek::startWindowFrontEnd(options).release();
}

static_assert(std::is_same_v<decltype(&tolvanek_start_front_end), tolvanek::StartFrontEndModule>);
