// The program itself in its window on a virtual X display: keys typed on the X keyboard
// (xdotool), the window read back from the X server (xwd) and compared with the headless
// picture of the same wait.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "window_headless_reference.h"
#include "window_virtual_display.h"

namespace tolvanek {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string outputOf(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

pid_t startProgram(const fs::path& driveC, const fs::path& folder) {
  const fs::path suppressions = folder / "leaks.supp";
  std::ofstream(suppressions) << testing::kLeakSuppressions;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("LSAN_OPTIONS", ("suppressions=" + suppressions.string()).c_str(), 1);
    ::execl(TOLVANEK_BINARY, "tolvanek", "--window", "--drive-c", driveC.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// The exit status, or -1 (after killing it) when the program has not ended in time.
int exitStatusOf(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (Clock::now() > end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

std::uint32_t bigEndianAt(const std::string& bytes, std::size_t field) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = value << 8 | static_cast<std::uint8_t>(bytes[field * 4 + i]);
  }
  return value;
}

// An X window dump of a 24-bit true-colour window (32 bits a pixel) as RGB.
std::optional<RgbImage> readXwd(const std::string& bytes) {
  if (bytes.size() < 100) return std::nullopt;
  const std::uint32_t headerSize = bigEndianAt(bytes, 0);
  const std::uint32_t bitsPerPixel = bigEndianAt(bytes, 11);
  const std::uint32_t bytesPerLine = bigEndianAt(bytes, 12);
  const bool lsbFirst = bigEndianAt(bytes, 7) == 0;
  const std::uint32_t colours = bigEndianAt(bytes, 19);
  RgbImage image;
  image.width = static_cast<int>(bigEndianAt(bytes, 4));
  image.height = static_cast<int>(bigEndianAt(bytes, 5));
  const std::size_t start = headerSize + colours * 12;
  if (bitsPerPixel != 32 || bytes.size() < start + bytesPerLine * image.height) return std::nullopt;
  const std::uint32_t masks[3] = {bigEndianAt(bytes, 14), bigEndianAt(bytes, 15),
                                  bigEndianAt(bytes, 16)};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::size_t at = start + y * bytesPerLine + x * 4;
      std::uint32_t pixel = 0;
      for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[at + (lsbFirst ? 3 - i : i)]);
        pixel = pixel << 8 | byte;
      }
      for (std::uint32_t mask : masks) {
        image.rgb.push_back(static_cast<std::uint8_t>((pixel & mask) / (mask & (~mask + 1))));
      }
    }
  }
  return image;
}

// Reads the window from the X server until it has shown each of `pictures` (or for ten
// seconds); returns which of them it showed, and in `other` how the last other picture
// differed from the first of them.
std::vector<bool> watchWindow(const std::string& id,
                              const std::vector<std::vector<std::uint8_t>>& pictures, int width,
                              int height, std::string& other) {
  std::vector<bool> seen(pictures.size(), false);
  other = "no picture";
  for (const auto end = Clock::now() + std::chrono::seconds(10);
       Clock::now() < end && std::count(seen.begin(), seen.end(), false) > 0;) {
    const auto image = readXwd(outputOf("xwd -silent -id " + id));
    if (image && image->width == width && image->height == height) {
      const auto match = std::find(pictures.begin(), pictures.end(), image->rgb);
      if (match != pictures.end()) {
        seen[match - pictures.begin()] = true;
      } else {
        other = testing::differences(image->rgb, pictures.front(), width);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return seen;
}

// Polls `condition` every 20 ms until it holds or ten seconds have passed; whether it held.
template <typename Condition>
bool waitUntil(Condition condition) {
  for (const auto end = Clock::now() + std::chrono::seconds(10);;) {
    if (condition()) return true;
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Whether the window shows one of `pictures` within ten seconds; `other` says how the last other
// picture differed from the first of them.
bool showsOneOf(const std::string& id, const std::vector<std::vector<std::uint8_t>>& pictures,
                int width, int height, std::string& other) {
  other = "no picture";
  return waitUntil([&] {
    const auto image = readXwd(outputOf("xwd -silent -id " + id));
    if (!image || image->width != width || image->height != height) return false;
    if (std::find(pictures.begin(), pictures.end(), image->rgb) != pictures.end()) return true;
    other = testing::differences(image->rgb, pictures.front(), width);
    return false;
  });
}

// Whether the program sleeps in a wait without a timeout, as the error stop's key wait does
// once its pause is over (the pause waits with a timeout, and so does an entry, for its
// cursor's next blink phase): poll(fds, n, -1) or ppoll(fds, n, NULL, ...).
bool waitsWithoutTimeout(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string fds, count, timeout;
  if (!(in >> number >> fds >> count >> timeout)) return false;  // "running"
  const unsigned long long value = std::stoull(timeout, nullptr, 16);
#if defined(__x86_64__)
  return (number == 7 && (value & 0xFFFFFFFFu) == 0xFFFFFFFFu) || (number == 271 && value == 0);
#elif defined(__aarch64__)
  return number == 73 && value == 0;
#else
  return true;  // no way to tell here: the picture alone
#endif
}

using WindowOnX = testing::VirtualDisplayTest;

// The notice, then at the menu two digits, Ctrl+A and Ctrl+C: the Break stop, whose key ends
// the program with status 0. (Characters outside the X keymap, which xdotool types by
// remapping a key for a moment, are typed through the event queue in the other tests.)
TEST_F(WindowOnX, TypedOnTheXKeyboardAndShownOnTheXScreen) {
  ASSERT_TRUE(testing::onPath("xdotool")) << "xdotool is not installed";
  ASSERT_TRUE(testing::onPath("xwd")) << "xwd (x11-apps) is not installed";
  const fs::path driveC = TOLVANEK_BUILD_DRIVE_C;
  const testing::ScratchFolder scratch("x");
  const fs::path& folder = scratch.path();
  const std::vector<testing::Snapshot> expected =
      testing::headlessSnapshots("<Enter>9<Enter><Enter>12<Ctrl+A><Ctrl+C>x", driveC, folder);
  ASSERT_EQ(expected.size(), 6u) << "title, menu, notice, menu, Break stop, end";

  WindowCapture noCursor;
  noCursor.width = 2 * kFrameWidth;
  noCursor.height = 2 * kFrameHeight;
  noCursor.picture = placePicture(noCursor.width, noCursor.height);
  WindowCapture withCursor = noCursor;
  withCursor.reason = WaitReason::entryStart;
  std::string other;

  const pid_t program = startProgram(driveC, folder);
  const std::string window =
      outputOf("timeout 10 xdotool search --sync --onlyvisible --name '^tolvanek$' | head -1");
  ASSERT_FALSE(window.empty()) << "no window named tolvanek";
  const std::string id = window.substr(0, window.find('\n'));
  outputOf("xdotool windowfocus --sync " + id + " key Return type 9");
  outputOf("xdotool key Return");

  // The notice's cursor blinks: the window shows it in both phases.
  const std::vector<bool> notice = watchWindow(id,
                                               {testing::expectedWindow(expected[2], withCursor),
                                                testing::expectedWindow(expected[2], noCursor)},
                                               noCursor.width, noCursor.height, other);
  EXPECT_TRUE(notice[0]) << "cursor on: " << other;
  EXPECT_TRUE(notice[1]) << "cursor off: " << other;

  outputOf("xdotool key Return type 12");
  outputOf("xdotool key ctrl+a ctrl+c");
  const std::vector<bool> stop = watchWindow(id, {testing::expectedWindow(expected[4], noCursor)},
                                             noCursor.width, noCursor.height, other);
  EXPECT_TRUE(stop[0]) << "the Break stop: " << other;

  outputOf("xdotool key x");
  EXPECT_EQ(exitStatusOf(program, std::chrono::seconds(10)), 0);
}

// The X server going away under the window: one line and status 1 of our own instead of
// Xlib's message; during the error stop's key wait the loss answers the wait, so the stop
// still ends with its status and its line reaches standard error.
TEST(WindowDisplayLoss, EndsWithOneLineOrWithTheErrorStop) {
  if (!testing::onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  ASSERT_TRUE(testing::onPath("xdotool")) << "xdotool is not installed";
  struct Case {
    const char* name;
    const char* keys;    // typed before the server goes, as xdotool names them
    const char* script;  // the same keys as a key script, for the headless picture at the end
    bool stopWait;       // the server goes in the error stop's key wait, past its pause
    int status;
    const char* line;
  };
  const std::string oldDisplay = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
  for (const Case& c :
       {Case{"at the title", "", "", false, 1, "tolvanek: the X server of the window went away"},
        Case{"at the error stop", "Return 1 Return 1 0 0 0 Return 5 Return", "\n1\n1000\n5\n", true,
             255, "tolvanek: error 76: Path not found: "}}) {
    SCOPED_TRACE(c.name);
    const testing::ScratchFolder scratch("display-loss");
    const fs::path noTables = scratch.path() / "no-tables";  // the error stop's Path not found
    fs::create_directories(noTables);
    const std::vector<testing::Snapshot> expected =
        testing::headlessSnapshots(c.script, noTables, scratch.path());
    ASSERT_FALSE(expected.empty());
    WindowCapture noCursor;
    noCursor.width = 2 * kFrameWidth;
    noCursor.height = 2 * kFrameHeight;
    noCursor.picture = placePicture(noCursor.width, noCursor.height);
    WindowCapture withCursor = noCursor;
    withCursor.reason = WaitReason::entryStart;
    const fs::path errors = scratch.path() / "stderr";
    std::optional<testing::VirtualDisplay> display(std::in_place);
    ASSERT_TRUE(display->running()) << "Xvfb did not start";
    const fs::path suppressions = scratch.path() / "leaks.supp";
    std::ofstream(suppressions) << testing::kLeakSuppressions;
    const pid_t program = ::fork();
    if (program == 0) {
      // The leak checker's summary of what it suppressed would be lines on standard error.
      ::setenv("LSAN_OPTIONS",
               ("suppressions=" + suppressions.string() + ":print_suppressions=0").c_str(), 1);
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
      const int file = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(file, STDERR_FILENO);
      ::execl(TOLVANEK_BINARY, "tolvanek", "--window", "--drive-c", noTables.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const std::string window =
        outputOf("timeout 10 xdotool search --sync --onlyvisible --name '^tolvanek$' | head -1");
    ASSERT_FALSE(window.empty()) << "no window named tolvanek";
    const std::string id = window.substr(0, window.find('\n'));
    outputOf("xdotool windowfocus --sync " + id);
    if (*c.keys != '\0') outputOf(std::string("xdotool key ") + c.keys);
    // The last wait's picture (the cursor in either phase), and the stop past its pause.
    std::string other;
    ASSERT_TRUE(showsOneOf(id,
                           {testing::expectedWindow(expected.back(), withCursor),
                            testing::expectedWindow(expected.back(), noCursor)},
                           noCursor.width, noCursor.height, other))
        << other;
    if (c.stopWait) {
      EXPECT_TRUE(waitUntil([&] { return waitsWithoutTimeout(program); }))
          << "the stop did not come to its key wait";
    }
    display.reset();  // the server goes away
    EXPECT_EQ(exitStatusOf(program, std::chrono::seconds(10)), c.status);
    std::ifstream in(errors);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines[0]);
    EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
  }
  ::setenv("DISPLAY", oldDisplay.c_str(), 1);
}

}  // namespace
}  // namespace tolvanek
