// A virtual X display (Xvfb) for the tests that open the real window.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tolvanek::testing {

// True when `program` is found on PATH.
inline bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string folder = rest.substr(0, colon);
    if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
  }
  return false;
}

// Starts Xvfb on a free display number and points DISPLAY at it; stops it when destroyed.
// `running()` is false when Xvfb is not installed or did not start.
class VirtualDisplay {
 public:
  static constexpr int kWidth = 1920;
  static constexpr int kHeight = 1200;

  explicit VirtualDisplay(int width = kWidth, int height = kHeight) {
    if (!onPath("Xvfb")) return;
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ready[1]);
    display_ = readDisplayNumber(ready[0]);
    ::close(ready[0]);
    if (display_.empty()) return;
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool running() const { return !display_.empty(); }

 private:
  // Xvfb writes its display number and a line feed to the pipe once it accepts clients.
  static std::string readDisplayNumber(int fd) {
    std::string number;
    for (;;) {
      pollfd wait{fd, POLLIN, 0};
      if (::poll(&wait, 1, 10000) <= 0) return "";
      char c = 0;
      if (::read(fd, &c, 1) != 1) return "";
      if (c == '\n') return number.empty() ? "" : ":" + number;
      number += c;
    }
  }

  pid_t pid_ = -1;
  std::string display_;
};

// The leak checker's suppressions for the window's tests: D-Bus, which SDL opens for the
// screen saver and input methods, keeps a buffer to the end of the process.
inline constexpr const char* kLeakSuppressions = "leak:libdbus-1.so\n";

// A fixture whose tests share one virtual display. Tests are skipped only when Xvfb is not
// installed; an Xvfb that does not start fails them.
class VirtualDisplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { display_ = new VirtualDisplay; }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(display_->running()) << "Xvfb did not start";
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  inline static VirtualDisplay* display_ = nullptr;
};

}  // namespace tolvanek::testing
