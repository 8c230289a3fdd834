#include "platform/window/window_platform.h"

#include <stdexcept>

namespace tolvanek {

std::unique_ptr<Platform> startWindowFrontEnd(const FrontEndOptions&) {
  throw std::runtime_error("the window front end is not built yet; use --headless");
}

}  // namespace tolvanek
