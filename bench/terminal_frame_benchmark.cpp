// The terminal's frame after one key at the results prompt: the graphics screen's character
// cells brought up to date after one echoed character, and the sixel picture of the one
// changed cell, each beside the whole conversion it replaces and, as the anchor, a plain
// write of a key's bytes to /dev/null. The byte counters give what each sends.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/files/host_file_system.h"
#include "platform/terminal/graphics_cells.h"
#include "platform/terminal/graphics_image.h"
#include "result/result_screens.h"

namespace tolvanek {
namespace {

using bench::EnterPlatform;

// The notch design's results screen as it waits at its prompt, and the same with one
// character typed there.
struct Frames {
  ScreenModel before;
  ScreenModel after;
};

Frames notchResultsAndOneKey() {
  EnterPlatform platform;
  Console console{platform};
  HostFileSystem files;
  bench::drawNotchResults(console, files);
  Frames frames{console.screen(), {}};
  console.moveCursor(30, 65);
  console.putText("x");
  frames.after = console.screen();
  return frames;
}

// One character more at the prompt: the cells converted again for it.
void cellsAfterOneKey(benchmark::State& bench) {
  const Frames frames = notchResultsAndOneKey();
  GraphicsCellCache cache;
  cache.update(frames.before);
  bool typed = false;  // each frame one character more or one fewer than the one before
  for (auto _ : bench) {
    typed = !typed;
    benchmark::DoNotOptimize(cache.update(typed ? frames.after : frames.before));
  }
}
BENCHMARK(cellsAfterOneKey)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The whole screen converted, as every frame once was.
void cellsOfTheWholeScreen(benchmark::State& bench) {
  const ScreenModel screen = notchResultsAndOneKey().after;
  for (auto _ : bench) benchmark::DoNotOptimize(graphicsCells(screen));
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(cellsOfTheWholeScreen)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

std::vector<int> allRows() {
  std::vector<int> rows;
  for (int row = 1; row <= kGraphicsRows; ++row) rows.push_back(row);
  return rows;
}

// One key at the prompt in a sixel terminal of 10 x 20 pixel cells: the changed block found
// and that one cell's picture made.
void sixelsAfterOneKey(benchmark::State& bench) {
  const Frames frames = notchResultsAndOneKey();
  const std::vector<int> rows = allRows();
  std::size_t bytes = 0;
  for (auto _ : bench) {
    const CellBlock changed = changedCells(frames.before.pixels, frames.after.pixels);
    const std::vector<int> part(
        rows.begin() + static_cast<std::ptrdiff_t>(changed.firstRow),
        rows.begin() + static_cast<std::ptrdiff_t>(changed.firstRow + changed.rows));
    bytes = encodeGraphicsCells(frames.after, ImageProtocol::sixel, part, changed.firstColumn,
                                changed.columns, 10, 20)
                .size();
    benchmark::DoNotOptimize(bytes);
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(sixelsAfterOneKey)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The whole sixel picture, as every key once sent, in cells of the given width and height:
// 10 x 20 stretched, and 6 x 13 (xterm's usual font) reduced.
void sixelsOfTheWholeScreen(benchmark::State& bench) {
  const ScreenModel screen = notchResultsAndOneKey().after;
  const std::vector<int> rows = allRows();
  const auto width = static_cast<int>(bench.range(0));
  const auto height = static_cast<int>(bench.range(1));
  std::size_t bytes = 0;
  for (auto _ : bench) {
    bytes = encodeGraphicsImage(screen, ImageProtocol::sixel, kColumns, rows, width, height).size();
    benchmark::DoNotOptimize(bytes);
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(sixelsOfTheWholeScreen)
    ->Args({10, 20})
    ->Args({6, 13})
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

// The anchor: a plain write of the 25 bytes a key in a text entry sends.
void anchorPlainWrite(benchmark::State& bench) {
  const int out = open("/dev/null", O_WRONLY);
  const char bytes[25] = "\x1b[30;65H\x1b[93;40mx\x1b[0m";
  for (auto _ : bench) benchmark::DoNotOptimize(write(out, bytes, sizeof bytes));
  close(out);
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(anchorPlainWrite)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace tolvanek
