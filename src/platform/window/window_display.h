// The window itself: an SDL window whose renderer shows the 640 x 480 frame scaled by a whole
// number, nearest pixel, centred on black.
#pragma once

#include <SDL.h>

#include "platform/screen_image.h"
#include "platform/window/window_platform.h"

namespace tolvanek {

class WindowDisplay {
 public:
  // Throws std::runtime_error (one line) when no window can be opened.
  WindowDisplay(int scale, bool fullscreen);
  ~WindowDisplay();
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  // Draws a 640 x 480 frame of colour numbers. With `capture`, the window's pixels are read
  // back into it before they are shown.
  void draw(const IndexedImage& frame, WindowCapture* capture = nullptr);

 private:
  [[noreturn]] void failToOpen(const char* what);
  void release();
  void upload(const IndexedImage& frame);
  void readBack(const PictureRect& picture, int width, int height, WindowCapture& capture);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

}  // namespace tolvanek
