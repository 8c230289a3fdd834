// The window itself: an SDL window whose renderer shows the 640 x 480 frame scaled by a whole
// number, nearest pixel, centred on black.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/screen_frame.h"
#include "platform/screen_image.h"
#include "platform/window/server_blink.h"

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
  // Shows the other blink phase of the screen on the window without drawing it again; false
  // when that cannot be done (the window changed size, showed the flash, or is not on X11),
  // and present() must draw it.
  bool showBlink(Phase phase);

  // Full screen (the picture letterboxed at the largest whole scale) or back to the window.
  void toggleFullscreen();
  int scale() const { return scale_; }

 private:
  [[noreturn]] void failToOpen(const char* what);
  void release();
  void readBack(const PictureRect& picture, int width, int height, WindowCapture& capture);
  SDL_Rect blinkAreaOnWindow(const PictureRect& picture, int width, int height) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::array<SDL_Texture*, 3> textures_{};
  int scale_ = 1;

  // The shown screen's blink phases: the "on" picture, the part of the frame in which "off"
  // differs from it, and whether "off" has been loaded for this screen.
  std::vector<std::uint8_t> onPixels_;
  SDL_Rect blinkArea_{};
  bool blinkLoaded_ = false;
  std::unique_ptr<ServerBlink> server_;  // null where blinks are always drawn again
  // What the window shows as last drawn: a phase (-1 for none of this screen) at a size.
  int shownPhase_ = -1;
  int shownWidth_ = 0;
  int shownHeight_ = 0;
};

}  // namespace tolvanek
