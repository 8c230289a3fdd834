// How long the graphics screen takes: filling the drawing area, beside a memset of the same
// pixels, and drawing a whole result screen (schematic and panel) for each filter kind.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "bench_support.h"
#include "platform/files/host_file_system.h"
#include "result/result_screens.h"

namespace tolvanek {
namespace {

using bench::EnterPlatform;

// The frame and the blue fill of the drawing area, about 285,000 pixels.
void fillDrawingArea(benchmark::State& bench) {
  EnterPlatform platform;
  Console console{platform};
  console.setDisplayMode(12);
  console.drawBox(1, 16, 638, 463);
  for (auto _ : bench) {
    console.floodFill(2, 18, 1, 15);
    benchmark::DoNotOptimize(console.screen().pixels.data());
    console.floodFill(2, 18, 0, 15);
  }
  bench.SetItemsProcessed(bench.iterations() * 2);
}
BENCHMARK(fillDrawingArea)->Unit(benchmark::kMicrosecond);

// The anchor of the fill: the same pixels written row by row with memset, blue then black.
void memsetDrawingArea(benchmark::State& bench) {
  ScreenModel screen;
  for (auto _ : bench) {
    for (const int color : {1, 0}) {
      for (int y = 17; y <= 462; ++y) std::memset(&screen.pixel(2, y), color, 636);
      benchmark::DoNotOptimize(screen.pixels.data());
      benchmark::ClobberMemory();
    }
  }
  bench.SetItemsProcessed(bench.iterations() * 2);
}
BENCHMARK(memsetDrawingArea)->Unit(benchmark::kMicrosecond);

// One result screen: schematic, panel, and the Enter at its prompt.
void drawResultScreen(benchmark::State& bench) {
  const int kind = static_cast<int>(bench.range(0));
  using Stage = void (*)(Session&);
  const Stage panels[] = {showLowHighPassResults, showLowHighPassResults, showBandPassResults,
                          showNotchResults};
  EnterPlatform platform;
  Console console{platform};
  HostFileSystem files;
  for (auto _ : bench) {
    Session session{console, {}, {}, files};
    DesignState& state = session.state;
    state.kind = kindOfMenuValue(kind);
    state.resistor1 = 1600;
    state.resistor2 = 33000;
    state.resistor3 = 800;
    state.capacitor1 = 1e-7f;
    state.capacitor2 = 1e-9f;
    state.capacitor3 = 2e-7f;
    state.cutoff = 1000;
    state.lowerCutoff = 50;
    state.upperCutoff = 5000;
    drawSchematic(session);
    panels[kind - 1](session);
    benchmark::DoNotOptimize(console.screen().pixels.data());
  }
}
BENCHMARK(drawResultScreen)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolvanek
