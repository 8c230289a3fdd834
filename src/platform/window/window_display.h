// The window itself: an SDL window whose renderer shows the 640 x 480 frame scaled by a whole
// number, nearest pixel, centred on black.
#pragma once

#include <SDL.h>

#include <array>

#include "platform/screen_frame.h"
#include "platform/screen_image.h"

namespace tolvanek {

class WindowDisplay {
 public:
  // Throws std::runtime_error (one line) when no window can be opened.
  WindowDisplay(int scale, bool fullscreen);
  ~WindowDisplay();
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  // The two pictures of the blink phases, each a 640 x 480 frame of colour numbers. They are
  // loaded once for each new screen, so that blinking only shows the other one.
  enum Phase { on = 0, off = 1 };
  void load(Phase phase, const IndexedImage& frame);
  // Shows the picture of a phase. With `capture`, the window's pixels are read back into it
  // before they are shown.
  void present(Phase phase, WindowCapture* capture = nullptr);

 private:
  [[noreturn]] void failToOpen(const char* what);
  void release();
  void readBack(const PictureRect& picture, int width, int height, WindowCapture& capture);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::array<SDL_Texture*, 2> textures_{};
};

}  // namespace tolvanek
