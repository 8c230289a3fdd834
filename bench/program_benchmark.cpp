// How long the whole program takes: one design pass of the headless program with no dump, in a
// run of 10, 100 or 1000 passes (the time of a pass stays flat), and of each kind at each
// tolerance, and the table lookup of a pass alone, beside a memset of the graphics screen; and
// the start-up of the real program as a process, to its title screen and through the design
// command, beside /bin/true.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/program_driver.h"
#include "design/resistor_tables.h"
#include "platform/files/host_file_system.h"
#include "platform/headless/headless_platform.h"

extern char** environ;

namespace tolvanek {
namespace {

// The title, then `passes` low-pass designs of 1000 Hz at 5 %, then the end.
std::string passScript(int passes) {
  std::string script = "\n";
  for (int pass = 0; pass < passes; ++pass) script += "1\n1000\n5\n\n";
  return script + "5\n";
}

// Runs the program on `keys`, `passes` design passes that end at the menu's 5, and counts
// the time per pass.
void runPasses(benchmark::State& bench, const std::string& keys, int passes) {
  HostFileSystem files;
  for (auto _ : bench) {
    HeadlessPlatform platform{HeadlessOptions{readerOfText(keys), {}, nullptr, false}};
    Program program(platform, files, TOLVANEK_BUILD_DRIVE_C);
    if (program.run().status != 0) bench.SkipWithError("the design passes did not end at 5");
  }
  bench.counters["per_pass"] = benchmark::Counter(
      passes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void designPass(benchmark::State& bench) {
  const int passes = static_cast<int>(bench.range(0));
  const std::string keys = passScript(passes);
  runPasses(bench, keys, passes);
}
BENCHMARK(designPass)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// One design of each kind, as the menu, entries and tolerance keys that lead to its results.
struct KindPass {
  const char* keys;  // the menu choice and the cutoffs, each with its Enter
};
constexpr KindPass kKindPasses[] = {{"1\n1000\n"}, {"2\n1000\n"}, {"3\n100\n1000\n"}, {"4\n60\n"}};
constexpr const char* kTolerances[] = {"1", "5", "10"};

// 100 passes of one kind at one tolerance, so each table's lookup is timed: the 1 % table has
// 673 records, the 5 % one 169 and the 10 % one 85.
void kindPass(benchmark::State& bench) {
  constexpr int kPasses = 100;
  const KindPass& kind = kKindPasses[bench.range(0)];
  std::string keys = "\n";
  for (int pass = 0; pass < kPasses; ++pass) {
    keys += std::string(kind.keys) + kTolerances[bench.range(1)] + "\n\n";
  }
  keys += "5\n";
  runPasses(bench, keys, kPasses);
}
// Kinds 0-3: low pass, high pass, band pass, notch; tolerances 0-2: 1, 5 and 10 %.
BENCHMARK(kindPass)
    ->ArgNames({"kind", "table"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// The table lookup alone, as a notch of 60 Hz makes it on each table: the file opened, two
// scans from record 1 and the file closed; the rest of a pass is the screens.
void tableLookup(benchmark::State& bench) {
  constexpr ResistorTable kTables[] = {ResistorTable::onePercent, ResistorTable::fivePercent,
                                       ResistorTable::tenPercent};
  constexpr ResistorPair kPairs[] = {{&DesignState::resistorTarget1, &DesignState::resistor1},
                                     {&DesignState::resistorTarget3, &DesignState::resistor3}};
  HostFileSystem files;
  DesignState state;
  for (auto _ : bench) {
    state.resistorTarget1 = 2652.58f;
    state.resistorTarget3 = 1326.29f;
    if (!findStandardResistors(files, TOLVANEK_BUILD_DRIVE_C, kTables[bench.range(0)], state,
                               kPairs)) {
      bench.SkipWithError("no standard value found");
    }
    benchmark::DoNotOptimize(state.resistor3);
  }
}
// Tables 0-2: 1, 5 and 10 %.
BENCHMARK(tableLookup)->ArgName("table")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The anchor of a pass: the graphics screen's 307,200 pixels written once.
void memsetGraphicsScreen(benchmark::State& bench) {
  ScreenModel screen;
  int color = 0;
  for (auto _ : bench) {
    std::memset(screen.pixels.data(), ++color & 0x0F, screen.pixels.size());
    benchmark::DoNotOptimize(screen.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(memsetGraphicsScreen)->Unit(benchmark::kMicrosecond);

// Starts `argv` as a process with no input and its output thrown away, and waits for its end.
void runProcess(benchmark::State& bench, std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  for (auto _ : bench) {
    pid_t child = 0;
    if (posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ) != 0) {
      bench.SkipWithError("cannot start the process");
      break;
    }
    int status = 0;
    waitpid(child, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

// The headless program to its title screen: the empty key script ends it there.
BENCHMARK_CAPTURE(runProcess, headless_start_up,
                  {TOLVANEK_BINARY, "--headless", "--keys", "/dev/null"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The design command: one low pass, its parts and what they achieve, no screens.
BENCHMARK_CAPTURE(runProcess, design_command, {TOLVANEK_BINARY, "design", "lowpass", "1000"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(runProcess, bin_true, {"/bin/true"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tolvanek
