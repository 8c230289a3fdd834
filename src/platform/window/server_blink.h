// The two blink pictures of the shown screen kept on the X server beside the window, so that a
// blink is one copy made by the server: no pixels are sent again and nothing waits for its
// answer. Only the part of the window that differs between the phases is kept.
#pragma once

#include <SDL.h>

#include <memory>

namespace tolvanek {

class ServerBlink {
 public:
  // Null where the window is not drawn by the processor straight onto an X11 window (Wayland,
  // an OpenGL renderer, a display of another depth): there every blink is drawn again.
  static std::unique_ptr<ServerBlink> open(SDL_Window* window, SDL_Renderer* renderer);
  virtual ~ServerBlink() = default;

  // A new screen: neither kept picture shows it.
  virtual void forget() = 0;
  // Keeps `area` of the renderer's output (`width` x `height` pixels), just drawn in blink
  // phase `phase` (0 or 1) and not yet presented.
  virtual void keep(int phase, const SDL_Rect& area, int width, int height) = 0;
  // Copies the kept picture of `phase` onto the window, whose output is `width` x `height`
  // now; false when none is kept for that size or the server refused to keep it.
  virtual bool show(int phase, int width, int height) = 0;
};

}  // namespace tolvanek
