// How long the tolerance spread takes: one million Monte Carlo samples of the 60 Hz twin-T
// notch (six parts drawn, the minimum found for each) on every core the process may use and on
// one, beside an anchor that only fills the same samples' part values with memset. The goal is
// at most 0.1 s of wall time on every core, and no slower on one core than before the work was
// shared out (0.6 s).

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "command/analysis/design_spread.h"

namespace tolvanek {
namespace {

constexpr std::uint64_t kSamples = 1'000'000;

void notchSamples(benchmark::State& bench, MonteCarloSettings settings) {
  const DesignParts notch{FilterKind::notch, 2700, 2700, 1300, 1e-6, 1e-6, 2e-6};
  const SpreadModel model = spreadModelOf(notch, 0.05, 0.10);
  for (auto _ : bench) {
    const auto figures = monteCarlo(model.parts, 2, model.evaluate, kSamples, 1, {}, settings);
    benchmark::DoNotOptimize(figures.data());
  }
  bench.counters["threads"] = settings.threads != 0 ? settings.threads : usableCores();
  bench.SetItemsProcessed(bench.iterations() * kSamples);
}

void millionNotchSamplesEveryCore(benchmark::State& bench) {
  notchSamples(bench, {});
}
BENCHMARK(millionNotchSamplesEveryCore)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void millionNotchSamplesOneCore(benchmark::State& bench) {
  notchSamples(bench, {.threads = 1});
}
BENCHMARK(millionNotchSamplesOneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The anchor: writing the million samples' six part values once, 48 MB.
void anchorMemsetOfTheParts(benchmark::State& bench) {
  std::vector<double> values(kSamples * 6);
  for (auto _ : bench) {
    std::memset(values.data(), static_cast<int>(bench.iterations() & 0xFF),
                values.size() * sizeof(double));
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
  bench.SetItemsProcessed(bench.iterations() * kSamples);
}
BENCHMARK(anchorMemsetOfTheParts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvanek
