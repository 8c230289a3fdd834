// The terminal's frame after one key at the results prompt: the graphics screen's character
// cells brought up to date after one echoed character, beside a whole conversion of the
// screen and, as the anchor, a plain write of a cell's bytes to /dev/null.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "console/console.h"
#include "platform/terminal/graphics_cells.h"

namespace tolvanek {
namespace {

class QuietPlatform final : public Platform {
 public:
  void show(const ScreenModel&, WaitReason) override {}
  Key nextKey() override { return Key{}; }
  void ring() override {}
  void finish(const ScreenModel&, const ProgramEnd&) override {}
};

// A graphics screen with a frame, a filled area, lines and a prompt: enough ink in every
// row for the conversion to do its real work.
ScreenModel resultsLikeScreen() {
  QuietPlatform platform;
  Console console{platform};
  console.setDisplayMode(12);
  console.setColors(15);
  console.drawBox(1, 16, 638, 463);
  console.floodFill(2, 18, 1, 15);
  for (int y = 40; y < 440; y += 37) {
    console.plotPoint(20, y);
    console.runDraw("R600");
  }
  console.moveCursor(30, 21);
  console.putText(" Press <ENTER> to return to the MAIN MENU. ");
  return console.screen();
}

// One character more at the prompt: the cells converted again for it.
void cellsAfterOneKey(benchmark::State& bench) {
  const ScreenModel before = resultsLikeScreen();
  ScreenModel after = before;
  GraphicsCellCache cache;
  cache.update(before);
  // The glyph of 'x' drawn into cell (30, 65) by hand, as the console prints it.
  for (int y = 4; y < 12; ++y) after.pixel(64 * 8 + 2 + (y % 4), 29 * 16 + y) = 14;
  after.graphicsCode(30, 65) = 'x';
  for (auto _ : bench) {
    benchmark::DoNotOptimize(cache.update(after));
    benchmark::DoNotOptimize(cache.update(before));
  }
  bench.SetItemsProcessed(bench.iterations() * 2);
}
BENCHMARK(cellsAfterOneKey)->Unit(benchmark::kMicrosecond);

// The whole screen converted, as every frame once was.
void cellsOfTheWholeScreen(benchmark::State& bench) {
  const ScreenModel screen = resultsLikeScreen();
  for (auto _ : bench) benchmark::DoNotOptimize(graphicsCells(screen));
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(cellsOfTheWholeScreen)->Unit(benchmark::kMicrosecond);

// The anchor: a plain write of the 25 bytes a key in a text entry sends.
void anchorPlainWrite(benchmark::State& bench) {
  const int out = open("/dev/null", O_WRONLY);
  const char bytes[25] = "\x1b[30;65H\x1b[93;40mx\x1b[0m";
  for (auto _ : bench) benchmark::DoNotOptimize(write(out, bytes, sizeof bytes));
  close(out);
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(anchorPlainWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolvanek
