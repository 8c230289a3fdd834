#include "platform/window/display_loss.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstring>

namespace tolvanek {
namespace {

// Xlib calls this once the connection is broken and exits when it returns: it must not.
// Xlib and SDL are built with unwind tables, so the exception passes through their frames;
// nothing of them is called again afterwards.
int throwDisplayLost(Display*) {
  throw DisplayLost{};
}

}  // namespace

void catchDisplayLoss() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(throwDisplayLost);
}

}  // namespace tolvanek
