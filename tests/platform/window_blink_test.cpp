// Blinks read back from the X server. Once both phases of a screen have been drawn, the server
// blinks the window from the pictures it keeps; every picture it shows meanwhile must be the
// screen in one of its two phases, at scale 1 and 2, full screen, and after the window has
// been resized between blinks.

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/program_driver.h"
#include "platform/files/host_file_system.h"
#include "platform/window/window_platform.h"
#include "window_headless_reference.h"
#include "window_virtual_display.h"

// Last: Xlib's macros (None, Bool, ...) would change the names in the headers above.
// clang-format off
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace tolvanek {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The window's pixels as the X server holds them, as RGB; empty when it is not `width` x
// `height` pixels now.
std::vector<std::uint8_t> windowOnServer(Display* display, Window window, int width, int height) {
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned int w = 0;
  unsigned int h = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  if (XGetGeometry(display, window, &root, &x, &y, &w, &h, &border, &depth) == 0 ||
      static_cast<int>(w) != width || static_cast<int>(h) != height) {
    return {};
  }
  XImage* image = XGetImage(display, window, 0, 0, w, h, AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
  // Straight from the image's rows where they hold 32-bit pixels in this machine's order.
  const bool native = image->bits_per_pixel == 32 &&
                      image->byte_order == (SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  std::uint8_t* out = rgb.data();
  for (int row = 0; row < height; ++row) {
    const char* line = image->data + static_cast<std::ptrdiff_t>(row) * image->bytes_per_line;
    for (int column = 0; column < width; ++column) {
      std::uint32_t value = 0;
      if (native) {
        std::memcpy(&value, line + static_cast<std::ptrdiff_t>(column) * 4, 4);
      } else {
        value = static_cast<std::uint32_t>(XGetPixel(image, column, row));
      }
      for (const unsigned long mask : masks) {
        *out++ = static_cast<std::uint8_t>((value & mask) / (mask & (~mask + 1)));
      }
    }
  }
  XDestroyImage(image);
  return rgb;
}

// The title screen in a window of `width` x `height`: its cursor on, and off.
std::vector<std::vector<std::uint8_t>> titlePhases(const testing::Snapshot& title, int width,
                                                   int height) {
  WindowCapture capture;
  capture.width = width;
  capture.height = height;
  capture.picture = placePicture(width, height);
  WindowCapture withCursor = capture;
  withCursor.reason = WaitReason::entryStart;
  return {testing::expectedWindow(title, withCursor), testing::expectedWindow(title, capture)};
}

struct Watched {
  bool on = false;
  bool off = false;
  int others = 0;
  std::string other;  // how the first other picture differed from the "on" one
};

// Reads the window from the server for at least `length` and until it has shown both
// phases (or for ten seconds), each picture one of the two phases.
Watched watchWindow(Display* display, Window window,
                    const std::vector<std::vector<std::uint8_t>>& phases, int width, int height,
                    std::chrono::milliseconds length) {
  Watched watched;
  const auto start = Clock::now();
  for (int read = 0;; ++read) {
    const auto now = Clock::now();
    if ((now > start + length && watched.on && watched.off) ||
        now > start + std::chrono::seconds(10)) {
      break;
    }
    const std::vector<std::uint8_t> shown = windowOnServer(display, window, width, height);
    if (shown == phases[0]) {
      watched.on = true;
    } else if (shown == phases[1]) {
      watched.off = true;
    } else if (watched.others++ == 0) {
      watched.other =
          shown.empty() ? "another size" : testing::differences(shown, phases[0], width);
    }
    // Uneven pauses, so that slow reads do not fall into step with the blinks.
    std::this_thread::sleep_for(std::chrono::milliseconds(10 + 23 * (read % 4)));
  }
  return watched;
}

// Waits until the window shows one of the phases at its size (after a resize).
bool settles(Display* display, Window window, const std::vector<std::vector<std::uint8_t>>& phases,
             int width, int height) {
  for (const auto end = Clock::now() + std::chrono::seconds(5); Clock::now() < end;) {
    const std::vector<std::uint8_t> shown = windowOnServer(display, window, width, height);
    if (shown == phases[0] || shown == phases[1]) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

struct BlinkCase {
  const char* name;
  int scale;
  bool fullscreen;
  int resizedWidth;  // the window is resized to this between blinks, when not 0
  int resizedHeight;
};

void PrintTo(const BlinkCase& c, std::ostream* out) {
  *out << c.name;
}

// What the watcher saw, before and after the resize.
struct BlinkWatch {
  int width = 0;
  int height = 0;
  bool placed = false;
  Watched first;
  int serverBlinks = 0;  // while the window was first watched
  bool settled = false;
  Watched resized;
  int serverBlinksResized = 0;  // while the resized window was watched
};

class ServerBlinks : public testing::VirtualDisplayTest,
                     public ::testing::WithParamInterface<BlinkCase> {};

TEST_P(ServerBlinks, ShowTheScreenInEitherPhase) {
  const BlinkCase& c = GetParam();
  const fs::path driveC = TOLVANEK_BUILD_DRIVE_C;
  const testing::ScratchFolder scratch(std::string("blink_") + c.name);
  const std::vector<testing::Snapshot> expected =
      testing::headlessSnapshots("<Enter>9<Enter><Enter>5<Enter>", driveC, scratch.path());
  ASSERT_FALSE(expected.empty());
  const testing::Snapshot& title = expected[0];

  std::atomic<int> serverBlinks{0};
  BlinkWatch watch;
  std::thread watcher;
  WindowOptions options;
  options.scale = c.scale;
  options.fullscreen = c.fullscreen;
  options.onServerBlink = [&] { ++serverBlinks; };
  // At the title's entry, while the program waits there and blinks, another connection to the
  // server reads the window; closing the window ends the run.
  options.onCapture = [&](const WindowCapture& capture) {
    if (capture.reason != WaitReason::entryStart || watcher.joinable()) return;
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GetWindowFromID(capture.windowId), &wm));
    const Window window = wm.info.x11.window;
    watch.width = capture.width;
    watch.height = capture.height;
    watcher = std::thread([&, window] {
      Display* display = XOpenDisplay(nullptr);
      if (display != nullptr) {
        // Moves and resizes the window within the desktop (reading a window from the server
        // needs it whole on the screen) and waits until it shows the title at that size.
        const auto placeAt = [&](int width, int height) {
          XMoveResizeWindow(display, window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height));
          XSync(display, False);
          return settles(display, window, titlePhases(title, width, height), width, height);
        };
        // Without a window manager the server leaves a full-screen window at its size: this
        // test gives it the whole screen, as a window manager would.
        watch.placed = !c.fullscreen || placeAt(watch.width, watch.height);
        const int before = serverBlinks;
        watch.first = watchWindow(display, window, titlePhases(title, watch.width, watch.height),
                                  watch.width, watch.height, std::chrono::milliseconds(1500));
        watch.serverBlinks = serverBlinks - before;
        if (c.resizedWidth != 0) {
          watch.settled = placeAt(c.resizedWidth, c.resizedHeight);
          const int beforeResized = serverBlinks;
          watch.resized =
              watchWindow(display, window, titlePhases(title, c.resizedWidth, c.resizedHeight),
                          c.resizedWidth, c.resizedHeight, std::chrono::milliseconds(1500));
          watch.serverBlinksResized = serverBlinks - beforeResized;
        }
        XCloseDisplay(display);
      }
      SDL_Event close{};
      close.type = SDL_QUIT;
      SDL_PushEvent(&close);
    });
  };
  {
    std::unique_ptr<Platform> platform = openWindow(std::move(options));
    HostFileSystem files;
    Program program(*platform, files, driveC);
    const ProgramEnd end = program.run();
    EXPECT_EQ(end.status, 0);
  }
  ASSERT_TRUE(watcher.joinable()) << "the title's entry was never shown";
  watcher.join();

  const int scale = c.fullscreen ? 2 : c.scale;
  EXPECT_EQ(watch.width, c.fullscreen ? testing::VirtualDisplay::kWidth : kFrameWidth * scale);
  ASSERT_TRUE(watch.placed) << "the full-screen window never showed the title";
  EXPECT_TRUE(watch.first.on) << "cursor on";
  EXPECT_TRUE(watch.first.off) << "cursor off";
  EXPECT_EQ(watch.first.others, 0) << watch.first.other;
  // Each phase drawn once by the processor, then blinked by the server.
  EXPECT_GE(watch.serverBlinks, 2);
  if (c.resizedWidth != 0) {
    ASSERT_TRUE(watch.settled) << "the resized window never showed the title";
    EXPECT_TRUE(watch.resized.on) << "cursor on, resized";
    EXPECT_TRUE(watch.resized.off) << "cursor off, resized";
    EXPECT_EQ(watch.resized.others, 0) << watch.resized.other;
    EXPECT_GE(watch.serverBlinksResized, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ServerBlinks,
                         ::testing::Values(BlinkCase{"scale1", 1, false, 0, 0},
                                           BlinkCase{"scale2", 2, false, 0, 0},
                                           BlinkCase{"fullscreen", 1, true, 0, 0},
                                           BlinkCase{"resized", 1, false, 1500, 1100}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tolvanek
