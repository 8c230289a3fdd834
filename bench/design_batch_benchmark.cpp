// How long a batch of 10,000 designs takes (under one second is the goal), beside anchors: a
// plain write of the same output, and starting /bin/true for the whole program's run.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "command/design_command.h"
#include "platform/files/host_file_system.h"

namespace tolvanek {
namespace {

constexpr int kDesigns = 10000;

// Every kind and tolerance, frequencies spread over the ladder.
std::string batchText() {
  const char* const kinds[] = {"lowpass", "highpass", "bandpass", "notch"};
  const char* const tolerances[] = {"1", "5", "10"};
  std::string text = "kind,frequency,upper,tolerance\n";
  for (int i = 0; i < kDesigns; ++i) {
    const std::string kind = kinds[i % 4];
    const double frequency = 1.0 + (i * 7919 % 100000) * 100.0;
    text += kind + "," + std::to_string(frequency) + "," +
            (kind == "bandpass" ? std::to_string(frequency * 10 + 1) : "") + "," +
            tolerances[i % 3] + "\n";
  }
  return text;
}

const std::string& batch() {
  static const std::string text = batchText();
  return text;
}

void runBatch(benchmark::State& bench, bool json) {
  HostFileSystem files;
  std::size_t bytes = 0;
  for (auto _ : bench) {
    std::istringstream in(batch());
    std::ostringstream out;
    std::ostringstream err;
    const int status = runDesignBatch(in, json, files, TOLVANEK_BUILD_DRIVE_C, out, err);
    if (status != 0) bench.SkipWithError(err.str().c_str());
    bytes = out.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  bench.SetItemsProcessed(bench.iterations() * kDesigns);
  bench.counters["output_bytes"] = static_cast<double>(bytes);
}

void batchOf10000Csv(benchmark::State& bench) {
  runBatch(bench, false);
}
BENCHMARK(batchOf10000Csv)->Unit(benchmark::kMillisecond);

void batchOf10000Json(benchmark::State& bench) {
  runBatch(bench, true);
}
BENCHMARK(batchOf10000Json)->Unit(benchmark::kMillisecond);

// Anchor: 10,000 plain writes of a row as long as the batch's rows, to /dev/null.
void anchorPlainWrites(benchmark::State& bench) {
  const int sink = ::open("/dev/null", O_WRONLY);
  const std::string row(400, 'x');
  for (auto _ : bench) {
    for (int i = 0; i < kDesigns; ++i)
      benchmark::DoNotOptimize(::write(sink, row.data(), row.size()));
  }
  ::close(sink);
  bench.SetItemsProcessed(bench.iterations() * kDesigns);
}
BENCHMARK(anchorPlainWrites)->Unit(benchmark::kMillisecond);

// The whole program on a batch file, as a script runs it.
void programOnBatchFile(benchmark::State& bench) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("tolvanek-bench-" + std::to_string(::getpid()) + ".csv");
  std::ofstream(file) << batch();
  const std::string command = std::string(TOLVANEK_BINARY) + " design --drive-c " +
                              TOLVANEK_BUILD_DRIVE_C + " --batch " + file.string() + " >/dev/null";
  for (auto _ : bench) {
    if (std::system(command.c_str()) != 0) bench.SkipWithError("the batch failed");
  }
  std::filesystem::remove(file);
  bench.SetItemsProcessed(bench.iterations() * kDesigns);
}
BENCHMARK(programOnBatchFile)->Unit(benchmark::kMillisecond)->Iterations(5);

// Anchor: starting a program that does nothing.
void anchorBinTrue(benchmark::State& bench) {
  for (auto _ : bench) {
    if (std::system("/bin/true") != 0) bench.SkipWithError("/bin/true failed");
  }
}
BENCHMARK(anchorBinTrue)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace tolvanek
