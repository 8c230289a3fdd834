// The window front end: the screens shown pixel for pixel in a window of the program's own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "console/platform.h"
#include "platform/front_end_options.h"
#include "platform/screen_frame.h"

namespace tolvanek {

struct WindowOptions {
  // The window starts at 640 x 480 times this; without it, the largest scale up to 3 that
  // fits the desktop.
  std::optional<int> scale;
  bool fullscreen = false;
  bool visualBell = false;  // flash for the bell even where a tone can sound
  // For tests: called whenever the window has been drawn for a wait that is not the next key
  // of an entry under way (an entry start, the error stop's key wait) and for the final
  // screen, with the window's pixels. Those pictures have blinking characters and cursor on.
  std::function<void(const WindowCapture&)> onCapture;
  // For tests: called with the window's pixels when the bell's flash is first drawn.
  std::function<void(const WindowCapture&)> onFlash;
  // For tests: called at each blink that the X server made from the pictures it keeps, without
  // the window being drawn again.
  std::function<void()> onServerBlink;
};

// Opens the window; the returned front end closes it when destroyed.
// Throws std::runtime_error when no display can be opened.
std::unique_ptr<Platform> startWindowFrontEnd(const FrontEndOptions& options);
std::unique_ptr<Platform> openWindow(WindowOptions options);

}  // namespace tolvanek
