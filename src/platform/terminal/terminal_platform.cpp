#include "platform/terminal/terminal_platform.h"

#include <stdexcept>

namespace tolvanek {

std::unique_ptr<Platform> startTerminalFrontEnd(const FrontEndOptions&) {
  throw std::runtime_error("the terminal front end is not built yet; use --headless");
}

}  // namespace tolvanek
