// How long the joint search takes over real stock: a 50 Hz to 5 kHz band pass from E192
// resistors and E12 capacitors (100 pF to 10 µF, 61 values: 3,721 pairs), and a 50 Hz notch
// from E24 resistors and E12 capacitors, each beside its anchor: as many evaluations of the
// network's transfer function in a plain loop as the search made of figures and corner gains.
// The goals are 20 ms and 50 ms on one core.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "command/analysis/standard_series.h"
#include "command/joint_search.h"

namespace tolvanek {
namespace {

// E12 in farads from 100 pF to 10 µF: the series' values, read in picofarads.
std::vector<double> e12Capacitors() {
  std::vector<double> values;
  for (const double v : seriesValues(StandardSeries::e12)) {
    // Whole picofarads from 100 on, so the decimal value is the double nearest to it.
    if (v >= 100 && v <= 1e7) values.push_back(std::stod(std::to_string(v) + "e-12"));
  }
  return values;
}

std::vector<double> resistorsOf(StandardSeries series) {
  std::vector<double> values;
  for (const double v : seriesValues(series)) {
    if (v >= 100 && v <= 1e6) values.push_back(v);
  }
  return values;
}

SearchInputs bandPass() {
  SearchInputs in;
  in.kind = FilterKind::bandPass;
  in.frequency = 50;
  in.upper = 5000;
  in.capacitors = e12Capacitors();
  in.resistors = resistorsOf(StandardSeries::e192);
  return in;
}

SearchInputs notch() {
  SearchInputs in;
  in.kind = FilterKind::notch;
  in.frequency = 50;
  in.capacitors = e12Capacitors();
  in.resistors = resistorsOf(StandardSeries::e24);
  in.resistorTolerance = 1;
  in.capacitorTolerance = 10;
  return in;
}

void search(benchmark::State& bench, const SearchInputs& in) {
  SearchOutcome outcome;
  for (auto _ : bench) {
    outcome = searchJointly(in);
    benchmark::DoNotOptimize(outcome.results.data());
  }
  bench.counters["candidates"] = static_cast<double>(outcome.candidates);
  bench.counters["evaluations"] = static_cast<double>(outcome.evaluations);
  bench.counters["best"] = static_cast<double>(outcome.results.front().objective);
}

// The anchor: the search's count of evaluations of the kind's transfer function, each at its own
// frequency so that none is left out.
void plainLoop(benchmark::State& bench, const SearchInputs& in, DesignParts parts) {
  const std::uint64_t count = searchJointly(in).evaluations;
  const Network& network = networkOf(in.kind);
  for (auto _ : bench) {
    long double sum = 0;
    long double hertz = in.frequency;
    for (std::uint64_t i = 0; i < count; ++i) {
      sum += std::norm(network.gain(parts, hertz));
      hertz *= 1.0000001L;
    }
    benchmark::DoNotOptimize(sum);
  }
  bench.counters["evaluations"] = static_cast<double>(count);
}

void bandPassSearch(benchmark::State& bench) {
  search(bench, bandPass());
}
BENCHMARK(bandPassSearch)->Unit(benchmark::kMillisecond);

void anchorBandPassGains(benchmark::State& bench) {
  plainLoop(bench, bandPass(), {FilterKind::bandPass, 365, 2740, 0, 1e-7, 1e-6});
}
BENCHMARK(anchorBandPassGains)->Unit(benchmark::kMillisecond);

void notchSearch(benchmark::State& bench) {
  search(bench, notch());
}
BENCHMARK(notchSearch)->Unit(benchmark::kMillisecond);

void anchorNotchGains(benchmark::State& bench) {
  plainLoop(bench, notch(), {FilterKind::notch, 3300, 3300, 1600, 1e-6, 1e-6, 2e-6});
}
BENCHMARK(anchorNotchGains)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvanek
