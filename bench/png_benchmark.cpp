// How long a PNG dump of a snapshot takes: the picture of the screen, then the file, beside a
// plain write of the picture's bytes to a file in the same folder.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/program_driver.h"
#include "bench_support.h"
#include "platform/files/host_file_system.h"
#include "platform/png_writer.h"
#include "platform/screen_image.h"
#include "result/result_screens.h"

namespace tolvanek {
namespace {

using bench::EnterPlatform;

// A folder of its own under the temporary folder, removed at the end.
struct ScratchFolder {
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvanek-png-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
  }
  ~ScratchFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

// The notch results: the busiest schematic and panel.
ScreenModel resultScreen() {
  EnterPlatform platform;
  Console console{platform};
  HostFileSystem files;
  bench::drawNotchResults(console, files);
  return console.screen();
}

// The title screen's text.
ScreenModel textScreen() {
  EnterPlatform platform;
  Console console{platform};
  HostFileSystem files;
  Session session{console, {}, {}, files};
  showTitleScreen(session);
  return console.screen();
}

void dumpPng(benchmark::State& bench, const ScreenModel& screen) {
  const ScratchFolder folder;
  const std::filesystem::path file = folder.path / "0001.png";
  for (auto _ : bench) writePng(file, renderScreen(screen));
  bench.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
}
BENCHMARK_CAPTURE(dumpPng, graphics, resultScreen())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(dumpPng, text, textScreen())->Unit(benchmark::kMicrosecond);

// The anchor: the graphics screen's picture, one byte a pixel, written with one write().
void writePicture(benchmark::State& bench) {
  const ScratchFolder folder;
  const std::filesystem::path file = folder.path / "0001.raw";
  const IndexedImage image = renderScreen(resultScreen());
  for (auto _ : bench) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, image.pixels.data(), image.pixels.size()) < 0) std::abort();
    close(fd);
  }
}
BENCHMARK(writePicture)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolvanek
