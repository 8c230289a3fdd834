// The window itself: an SDL window whose renderer shows the 640 x 480 frame scaled by a whole
// number, nearest pixel, centred on black.
#pragma once

#include <SDL.h>

#include <array>
#include <optional>

#include "platform/screen_frame.h"
#include "platform/screen_image.h"

namespace tolvanek {

class WindowDisplay {
 public:
  // Opens the window at `scale`, or at the largest scale up to 3 that fits the desktop; a scale
  // too large for the desktop is reduced, with a line on standard error saying so.
  // Throws std::runtime_error (one line) when no window can be opened.
  WindowDisplay(std::optional<int> scale, bool fullscreen);
  ~WindowDisplay();
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;

  // The two pictures of the blink phases, each a 640 x 480 frame of colour numbers, and the
  // visual bell's flash of inverted colours. They are loaded once for each new screen, so
  // that blinking only shows the other one.
  enum Phase { on = 0, off = 1, flash = 2 };
  void load(Phase phase, const IndexedImage& frame);
  // Shows the picture of a phase. With `capture`, the window's pixels are read back into it
  // before they are shown.
  void present(Phase phase, WindowCapture* capture = nullptr);

  // Full screen (the picture letterboxed at the largest whole scale) or back to the window.
  void toggleFullscreen();
  int scale() const { return scale_; }

 private:
  [[noreturn]] void failToOpen(const char* what);
  void release();
  void readBack(const PictureRect& picture, int width, int height, WindowCapture& capture);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::array<SDL_Texture*, 3> textures_{};
  int scale_ = 1;
};

}  // namespace tolvanek
