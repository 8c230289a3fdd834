// The real window under a virtual X display: keys typed through the window's event queue,
// the window's pixels compared with the headless pictures of the same waits, closing the
// window, the error stop, the bell on the sound card and a missing display.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/program_driver.h"
#include "console/code_page_437.h"
#include "platform/files/host_file_system.h"
#include "platform/key_names.h"
#include "platform/png_writer.h"
#include "platform/window/window_bell.h"
#include "platform/window/window_platform.h"
#include "window_headless_reference.h"
#include "window_virtual_display.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return tolvanek::testing::kLeakSuppressions;
}
#endif

namespace tolvanek {
namespace {

namespace fs = std::filesystem;
using testing::expectedWindow;
using testing::headlessSnapshots;
using testing::readFile;
using testing::ScratchFolder;
using testing::Snapshot;
using testing::VirtualDisplay;

// --- typing through the window's event queue ---

struct KeyEvent {
  SDL_Keycode sym;
  bool ctrl;
};

KeyEvent keyEventOf(const Key& key) {
  switch (key.type) {
    case KeyType::control:
      return {SDLK_a + (key.code - 'A'), true};
    case KeyType::function:
      return {SDLK_F1 + (key.code - 1), false};
    case KeyType::enter:
      return {SDLK_RETURN, false};
    case KeyType::esc:
      return {SDLK_ESCAPE, false};
    case KeyType::tab:
      return {SDLK_TAB, false};
    case KeyType::backspace:
      return {SDLK_BACKSPACE, false};
    case KeyType::del:
      return {SDLK_DELETE, false};
    case KeyType::ins:
      return {SDLK_INSERT, false};
    case KeyType::left:
      return {SDLK_LEFT, false};
    case KeyType::right:
      return {SDLK_RIGHT, false};
    case KeyType::up:
      return {SDLK_UP, false};
    case KeyType::down:
      return {SDLK_DOWN, false};
    case KeyType::home:
      return {SDLK_HOME, false};
    case KeyType::end:
      return {SDLK_END, false};
    case KeyType::pageUp:
      return {SDLK_PAGEUP, false};
    case KeyType::pageDown:
      return {SDLK_PAGEDOWN, false};
    case KeyType::ctrlLeft:
      return {SDLK_LEFT, true};
    case KeyType::ctrlRight:
      return {SDLK_RIGHT, true};
    case KeyType::ctrlHome:
      return {SDLK_HOME, true};
    case KeyType::ctrlEnd:
      return {SDLK_END, true};
    case KeyType::ctrlBreak:
      return {SDLK_PAUSE, true};
    case KeyType::character:
      break;
  }
  return {SDLK_UNKNOWN, false};
}

void pushText(const std::string& utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8.c_str(), sizeof event.text.text - 1);
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// The events a keyboard gives for the key: text for a character, a key press otherwise.
void pushKey(const Key& key) {
  if (key.type == KeyType::character) {
    pushText(utf8Of(key.code));
    return;
  }
  const KeyEvent press = keyEventOf(key);
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = press.sym;
  event.key.keysym.mod = static_cast<Uint16>(press.ctrl ? KMOD_LCTRL : KMOD_NONE);
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void pushKeyDown(SDL_Keycode sym, Uint16 mod) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void pushClose(bool windowEvent) {
  SDL_Event event{};
  if (windowEvent) {
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
  } else {
    event.type = SDL_QUIT;
  }
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

bool endsEntry(const Key& key) {
  return key.type == KeyType::enter || key.type == KeyType::ctrlBreak ||
         (key.type == KeyType::control && (key.code == 'M' || key.code == 'C'));
}

// Types a key script the way a person would: at each entry start the keys of that entry, up
// to its Enter (or Break), and one key at the error stop's key wait.
class KeyFeeder {
 public:
  explicit KeyFeeder(std::string_view script) {
    for (const ScriptedKey& key : parseKeyScript(script)) {
      if (key) keys_.push_back(*key);
    }
  }
  void operator()(const WindowCapture& capture) {
    if (capture.reason == WaitReason::errorKey) {
      pushNext();
    } else if (capture.reason == WaitReason::entryStart) {
      while (!keys_.empty() && !endsEntry(keys_.front())) pushNext();
      pushNext();
    }
  }

 private:
  void pushNext() {
    if (keys_.empty()) return;
    pushKey(keys_.front());
    keys_.pop_front();
  }
  std::deque<Key> keys_;
};

struct WindowRun {
  std::vector<WindowCapture> captures;
  ProgramEnd end;
};

// The whole program in the window, as main runs it.
WindowRun runInWindow(WindowOptions options, const fs::path& driveC,
                      std::function<void(const WindowCapture&)> feed) {
  WindowRun run;
  options.onCapture = [&](const WindowCapture& capture) {
    run.captures.push_back(capture);
    feed(capture);
  };
  std::unique_ptr<Platform> platform = openWindow(std::move(options));
  HostFileSystem files;
  Program program(*platform, files, driveC);
  run.end = program.run();
  platform->finish(program.console.screen(), run.end);
  return run;
}

// One virtual display for all the window's tests.
using WindowTest = testing::VirtualDisplayTest;

const fs::path kDriveC = TOLVANEK_BUILD_DRIVE_C;

// The title screen, the menu's notice, then one design of each kind, typed with editing keys
// (Esc, Home, Del, Ctrl+U, Ins) and an e acute that stays on the screen behind a number, each
// design with its result screen, and the end.
const std::string kWholeRun =
    "<Enter>9<Enter><Enter>"
    "1<Enter>99<Esc>12<Home><Del>1000<Enter>x<Ctrl+U>5<Enter><Enter>"
    "3<Enter>100\xC3\xA9<Enter><Ins>2000<Home>1<Enter>1<Enter><Enter>"
    "4<Enter>60<Enter>10<Enter><Enter>"
    "2<Enter>5e4<Enter>5<Enter><Enter>"
    "5<Enter>";
// The title screen, the notice and the end.
const std::string kNoticeRun = "<Enter>9<Enter><Enter>5<Enter>";

struct PictureCase {
  const char* name;
  int scale;
  int resizedWidth;  // after the first wait the window is resized to this, when not 0
  int resizedHeight;
};

void PrintTo(const PictureCase& c, std::ostream* out) {
  *out << c.name;
}

class WindowPictures : public WindowTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(WindowPictures, EveryWaitShowsTheHeadlessPicture) {
  const PictureCase& c = GetParam();
  const ScratchFolder scratch(c.name);
  const fs::path& folder = scratch.path();
  const std::vector<Snapshot> expected = headlessSnapshots(kWholeRun, kDriveC, folder);
  ASSERT_EQ(std::count_if(expected.begin(), expected.end(),
                          [](const Snapshot& s) { return s.height == kFrameHeight; }),
            4)
      << "the four result screens";

  WindowOptions options;
  options.scale = c.scale;
  KeyFeeder feeder(kWholeRun);
  const WindowRun run = runInWindow(options, kDriveC, [&](const WindowCapture& capture) {
    if (c.resizedWidth != 0 && capture.reason == WaitReason::entryStart) {
      SDL_SetWindowSize(SDL_GetWindowFromID(capture.windowId), c.resizedWidth, c.resizedHeight);
    }
    feeder(capture);
  });
  EXPECT_EQ(run.end.status, 0);
  ASSERT_EQ(run.captures.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const WindowCapture& capture = run.captures[i];
    const bool resized = c.resizedWidth != 0 && i > 0;
    EXPECT_EQ(capture.width, resized ? c.resizedWidth : kFrameWidth * c.scale) << "wait " << i + 1;
    EXPECT_EQ(capture.height, resized ? c.resizedHeight : kFrameHeight * c.scale);
    EXPECT_EQ(
        testing::differences(capture.rgb, expectedWindow(expected[i], capture), capture.width), "")
        << "wait " << i + 1;
  }
}

// The default window, the smallest, and one made larger by hand: centred at scale 2 in it.
INSTANTIATE_TEST_SUITE_P(Sizes, WindowPictures,
                         ::testing::Values(PictureCase{"default", 2, 0, 0},
                                           PictureCase{"scale1", 1, 0, 0},
                                           PictureCase{"resized", 2, 1500, 1100}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(WindowTest, FullscreenOptionAsksForTheWholeScreen) {
  WindowOptions options;
  options.fullscreen = true;
  Uint32 flags = 0;
  runInWindow(options, kDriveC, [&](const WindowCapture& capture) {
    if (!capture.reason) return;
    flags = SDL_GetWindowFlags(SDL_GetWindowFromID(capture.windowId));
    pushClose(false);
  });
  EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP});
  EXPECT_NE(flags & SDL_WINDOW_RESIZABLE, 0u);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProgramAtOnce) {
  for (const bool windowEvent : {false, true}) {
    int entries = 0;
    const WindowRun run = runInWindow({}, kDriveC, [&](const WindowCapture& capture) {
      if (capture.reason != WaitReason::entryStart) return;
      if (++entries == 1) {
        pushKey(namedKey(KeyType::enter));
      } else {
        pushClose(windowEvent);
        pushKey(characterKey('9'));  // never read: the program has ended
        pushKey(namedKey(KeyType::enter));
      }
    });
    EXPECT_EQ(run.end.status, 0);
    EXPECT_EQ(run.end.errorLine, "");
    EXPECT_EQ(run.captures.size(), 3u) << "the title, the menu and the final screen";
  }
}

// An overflowing menu entry ends in the error stop. Keys typed ahead of it are dropped; a key
// or closing the window answers its wait, and the stop ends with status 255 and the note that
// main writes to standard error once the window is closed; the window itself writes nothing.
TEST_F(WindowTest, ErrorStopWaitsForAKeyOrTheClosedWindow) {
  for (const bool close : {false, true}) {
    int leftOverKeys = -1;
    ::testing::internal::CaptureStderr();
    const WindowRun run = runInWindow({}, kDriveC, [&](const WindowCapture& capture) {
      if (!capture.reason) {
        leftOverKeys = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_TEXTINPUT);
      } else if (capture.reason == WaitReason::errorKey) {
        if (close) {
          pushClose(true);
        } else {
          pushKey(characterKey('q'));
        }
      } else if (run.captures.size() == 1) {
        pushKey(namedKey(KeyType::enter));
      } else {
        pushText("1e999");
        pushKey(namedKey(KeyType::enter));
        pushText("zz");  // typed ahead of the error stop
      }
    });
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.end.status, 255);
    EXPECT_EQ(run.end.errorLine.rfind("Overflow in module TOLVANEK at address ", 0), 0u)
        << run.end.errorLine;
    EXPECT_EQ(run.end.note, "tolvanek: error 6: Overflow");
    EXPECT_EQ(errors, "");
    ASSERT_EQ(run.captures.size(), 4u) << "title, menu, error stop, final screen";
    EXPECT_EQ(run.captures[2].reason, WaitReason::errorKey);
    EXPECT_EQ(leftOverKeys, 0) << (close ? "closed" : "key");
  }
}

// F11 and Alt+Enter switch to full screen and back, letterboxing the picture at a whole
// scale; neither reaches the line editor (an Enter at the menu would bring its notice).
TEST_F(WindowTest, F11AndAltEnterToggleFullScreen) {
  struct Toggle {
    SDL_Keycode sym;
    Uint16 mod;
  };
  for (const Toggle toggle : {Toggle{SDLK_F11, KMOD_NONE}, Toggle{SDLK_RETURN, KMOD_LALT}}) {
    std::vector<Uint32> flags;
    const WindowRun run = runInWindow({}, kDriveC, [&](const WindowCapture& capture) {
      SDL_Window* window = SDL_GetWindowFromID(capture.windowId);
      flags.push_back(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
      if (flags.size() == 1) {
        pushKeyDown(toggle.sym, toggle.mod);
        pushKey(namedKey(KeyType::enter));
      } else if (flags.size() == 2) {
        pushKeyDown(toggle.sym, toggle.mod);
        pushText("5");
        pushKey(namedKey(KeyType::enter));
      }
    });
    EXPECT_EQ(run.end.status, 0);
    ASSERT_EQ(run.captures.size(), 3u) << "title, menu, final screen";
    EXPECT_EQ(flags, (std::vector<Uint32>{0, SDL_WINDOW_FULLSCREEN_DESKTOP, 0}));
    const WindowCapture& full = run.captures[1];
    EXPECT_EQ(full.width, VirtualDisplay::kWidth);
    EXPECT_EQ(full.height, VirtualDisplay::kHeight);
    EXPECT_EQ(full.picture.scale, 2);
    EXPECT_EQ(full.picture.x, 320);
    EXPECT_EQ(full.picture.y, 120);
  }
}

// The window's scale on this 1920 x 1200 desktop: 2 unasked, 3 reduced to 2 with one line.
TEST_F(WindowTest, ScaleFitsTheDesktop) {
  struct ScaleCase {
    std::optional<int> asked;
    int width;
    const char* note;
  };
  const ScaleCase cases[] = {
      {std::nullopt, 1280, ""},
      {1, 640, ""},
      {3, 1280,
       "tolvanek: --scale 3 makes a 1920 x 1440 window, larger than the desktop's 1920 x 1200; "
       "using --scale 2\n"},
  };
  for (const ScaleCase& c : cases) {
    WindowOptions options;
    options.scale = c.asked;
    ::testing::internal::CaptureStderr();
    const WindowRun run = runInWindow(options, kDriveC, [&](const WindowCapture& capture) {
      if (capture.reason) pushClose(true);
    });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.note);
    ASSERT_FALSE(run.captures.empty());
    EXPECT_EQ(run.captures[0].width, c.width) << c.asked.value_or(0);
  }
}

// The window's pixels inverted colour for colour, as the flash shows them.
std::vector<std::uint8_t> invertedColours(const std::vector<std::uint8_t>& rgb) {
  std::vector<std::uint8_t> inverted(rgb.size());
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    std::size_t colour = 0;
    while (colour < kPalette.size() &&
           !(kPalette[colour].red == rgb[i] && kPalette[colour].green == rgb[i + 1] &&
             kPalette[colour].blue == rgb[i + 2])) {
      ++colour;
    }
    const Rgb& flipped = kPalette[(colour & 0x0F) ^ 0x0F];
    inverted[i] = flipped.red;
    inverted[i + 1] = flipped.green;
    inverted[i + 2] = flipped.blue;
  }
  return inverted;
}

// The bell at the menu (a character without a code): with a tone when a sound device opens,
// and a flash of the menu in inverted colours when none does or with --visual-bell. Nothing
// from the audio library reaches standard error, whichever sound system SDL finds here.
TEST_F(WindowTest, BellFlashesWithoutASoundDeviceOrWhenAskedTo) {
  struct BellCase {
    const char* audioDriver;  // null: whatever the machine has
    bool visualBell;
    int flashes;  // -1: depends on the machine's sound card
  };
  for (const BellCase c : {BellCase{"dummy", false, 0}, BellCase{"dummy", true, 1},
                           BellCase{"no-such-driver", false, 1}, BellCase{nullptr, false, -1}}) {
    const std::string what = std::string(c.audioDriver ? c.audioDriver : "the machine's") +
                             (c.visualBell ? " with --visual-bell" : "");
    if (c.audioDriver != nullptr) {
      ::setenv("SDL_AUDIODRIVER", c.audioDriver, 1);
    } else {
      ::unsetenv("SDL_AUDIODRIVER");
    }
    WindowOptions options;
    options.visualBell = c.visualBell;
    std::vector<WindowCapture> flashes;
    options.onFlash = [&](const WindowCapture& capture) { flashes.push_back(capture); };
    ::testing::internal::CaptureStderr();
    const WindowRun run = runInWindow(options, kDriveC, [&](const WindowCapture& capture) {
      if (capture.reason != WaitReason::entryStart) return;
      if (run.captures.size() == 1) {
        pushKey(namedKey(KeyType::enter));
      } else {
        pushText("\xE2\x82\xAC");  // the euro sign
        pushText("5");
        pushKey(namedKey(KeyType::enter));
      }
    });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << what;
    EXPECT_EQ(run.end.status, 0) << what;
    if (c.flashes >= 0) {
      EXPECT_EQ(static_cast<int>(flashes.size()), c.flashes) << what;
    }
    if (!flashes.empty()) {
      ASSERT_EQ(run.captures.size(), 3u) << "title, menu, final screen";
      EXPECT_EQ(testing::differences(flashes[0].rgb, invertedColours(run.captures[1].rgb),
                                     flashes[0].width),
                "")
          << what;
    }
  }
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// The raw samples the disk audio driver wrote: the tones between stretches of silence.
std::vector<std::int16_t> readSamples(const fs::path& file) {
  const std::string bytes = readFile(file);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// A character without a code at the menu and the notice's beep: two tones, back to back,
// of a quarter second each at 800 Hz. Sound starts at the first of them, not before.
TEST_F(WindowTest, BellPlaysAToneOnTheSoundCard) {
  const ScratchFolder scratch("bell");
  const fs::path& folder = scratch.path();
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", (folder / "bell.raw").c_str(), 1);
  int entries = 0;
  std::vector<bool> audioStarted;
  const WindowRun run = runInWindow({}, kDriveC, [&](const WindowCapture& capture) {
    if (capture.reason != WaitReason::entryStart) return;
    ++entries;
    audioStarted.push_back(SDL_WasInit(SDL_INIT_AUDIO) != 0);
    if (entries == 1) pushKey(namedKey(KeyType::enter));
    if (entries == 2) {
      pushText("\xE2\x82\xAC");  // the euro sign
      pushText("9");
      pushKey(namedKey(KeyType::enter));
    }
    if (entries == 3) {
      SDL_Delay(1000);  // the disk driver plays in real time
      pushKey(namedKey(KeyType::enter));
    }
    if (entries == 4) {
      pushText("5");
      pushKey(namedKey(KeyType::enter));
    }
  });
  EXPECT_EQ(run.end.status, 0);
  EXPECT_EQ(audioStarted, (std::vector<bool>{false, false, true, true}));

  const std::vector<std::int16_t> samples = readSamples(folder / "bell.raw");
  std::size_t sounding = 0;
  std::size_t signChanges = 0;
  std::size_t first = samples.size();
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) continue;
    EXPECT_TRUE(samples[i] == kBellLevel || samples[i] == -kBellLevel) << samples[i];
    first = std::min(first, i);
    ++sounding;
    if (i > 0 && samples[i - 1] != 0 && (samples[i - 1] < 0) != (samples[i] < 0)) ++signChanges;
  }
  EXPECT_EQ(sounding, 2u * kBellSampleRate * kBellMilliseconds / 1000);
  ASSERT_LT(first, samples.size());
  // Each bell sounds whole. The second may follow the first at once or, when the program got
  // to it only after the first had played (a loaded machine), after a silence.
  const std::size_t bellSamples = kBellSampleRate * kBellMilliseconds / 1000;
  std::size_t tone = 0;
  for (std::size_t i = first; i <= samples.size(); ++i) {
    if (i < samples.size() && samples[i] != 0) {
      ++tone;
      continue;
    }
    EXPECT_EQ(tone % bellSamples, 0u) << "a tone cut short before " << i;
    tone = 0;
  }
  // Two changes of sign per period.
  const double seconds = static_cast<double>(sounding) / kBellSampleRate;
  const double hertz = static_cast<double>(signChanges) / 2 / seconds;
  EXPECT_NEAR(hertz, kBellFrequency, 5);
}

// On a 1024 x 768 desktop the window opens at scale 1, and full screen letterboxes the
// picture at scale 1 too.
TEST(WindowOnASmallDesktop, OpensAtScaleOne) {
  if (!testing::onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  VirtualDisplay display(1024, 768);
  ASSERT_TRUE(display.running());
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (const bool fullscreen : {false, true}) {
    WindowOptions options;
    options.fullscreen = fullscreen;
    const WindowRun run = runInWindow(options, kDriveC, [&](const WindowCapture& capture) {
      if (capture.reason) pushClose(true);
    });
    ASSERT_FALSE(run.captures.empty());
    const WindowCapture& first = run.captures[0];
    EXPECT_EQ(first.width, fullscreen ? 1024 : 640);
    EXPECT_EQ(first.height, fullscreen ? 768 : 480);
    EXPECT_EQ(first.picture.scale, 1);
  }
}

TEST_F(WindowTest, WithoutASoundDeviceTheProgramRunsOnSilently) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const WindowRun run = runInWindow({}, kDriveC, KeyFeeder(kNoticeRun));
  EXPECT_EQ(run.end.status, 0);
  EXPECT_EQ(run.captures.size(), 5u);
}

// A shell command's wait status and what it wrote to its standard output.
std::pair<int, std::string> runShell(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  return {::pclose(pipe), output};
}

// Started without any display, the program says so in one line and ends with status 1.
TEST(WindowWithoutDisplay, SaysSoInOneLineAndExitsWithOne) {
  const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR ") +
                              "-u SDL_VIDEODRIVER '" + TOLVANEK_BINARY +
                              "' --window </dev/null 2>&1";
  const auto [status, output] = runShell(command);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(output.rfind("tolvanek: cannot open a window: no display (", 0), 0u) << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

// A display that cannot be reached is named in the line, escaped as any text the user gave.
TEST(WindowWithoutDisplay, NamesTheDisplayItTried) {
  // Reaching for a display, the video layer starts the desktop bus's library, which keeps a
  // buffer to the end: under the leak checker that is no fault of the program's.
  const ScratchFolder scratch("no-display");
  const fs::path suppressions = scratch.path() / "leaks.supp";
  std::ofstream(suppressions) << testing::kLeakSuppressions;
  const std::string command = std::string("env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") +
                              "LSAN_OPTIONS='suppressions=" + suppressions.string() +
                              ":print_suppressions=0' DISPLAY=':9\x1b[2J' '" + TOLVANEK_BINARY +
                              "' --window </dev/null 2>&1";
  const auto [status, output] = runShell(command);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(output.starts_with("tolvanek: cannot open a window: no display (")) << output;
  EXPECT_NE(output.find(" at DISPLAY=:9\\x1b[2J); "), std::string::npos) << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

}  // namespace
}  // namespace tolvanek
