// How long a batch of 10,000 designs takes (at most 70 ms is the goal), beside anchors: a
// plain write of the same output, and starting /bin/true for the whole program's run; the same
// batch from a stock file of 200 capacitors beside it from E24; and the rows alone, written from
// designs already made, beside a plain copy of the same bytes.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "command/design_batch.h"
#include "command/filter_design.h"
#include "command/report_record.h"
#include "command/report_writers.h"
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
  long allocated = 0;
  for (auto _ : bench) {
    std::istringstream in(batch());
    std::ostringstream out;
    std::ostringstream err;
    const long before = bench::allocationCount();
    const int status = runDesignBatch(in, json, files, TOLVANEK_BUILD_DRIVE_C, out, err);
    allocated = bench::allocationCount() - before;
    if (status != 0) bench.SkipWithError(err.str().c_str());
    bytes = out.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  bench.SetItemsProcessed(bench.iterations() * kDesigns);
  bench.counters["output_bytes"] = static_cast<double>(bytes);
  // The output stream's own growth included.
  bench.counters["allocations_per_design"] = static_cast<double>(allocated) / kDesigns;
}

void batchOf10000Csv(benchmark::State& bench) {
  runBatch(bench, false);
}
BENCHMARK(batchOf10000Csv)->Unit(benchmark::kMillisecond);

void batchOf10000Json(benchmark::State& bench) {
  runBatch(bench, true);
}
BENCHMARK(batchOf10000Json)->Unit(benchmark::kMillisecond);

// A stock file of 200 capacitors, 100 pF to 10 µF evenly on a log scale, as a program writes
// its values.
std::string stockText() {
  std::string text = "# 200 capacitors\n";
  for (int i = 0; i < 200; ++i) {
    char value[32];
    const double farads = 100e-12 * std::pow(10.0, 5.0 * i / 199);
    text.append(value, std::to_chars(value, value + sizeof value, farads).ptr);
    text += '\n';
  }
  return text;
}

// The batch with --capacitors SET: each line designed from the set's values.
void runBatchFrom(benchmark::State& bench, const std::string& capacitors) {
  HostFileSystem files;
  AnalysisArguments arguments;
  arguments.partSets.capacitors = capacitors;
  for (auto _ : bench) {
    std::istringstream in(batch());
    std::ostringstream out, err;
    try {
      // The options checked as the command checks them, in the run: a batch reads its set here.
      const BatchOptions options = checkedBatchOptions(arguments, ReportFormat::csv);
      if (runDesignBatch(in, options, files, TOLVANEK_BUILD_DRIVE_C, out, err) != 0)
        bench.SkipWithError(err.str().c_str());
    } catch (const UsageFault& fault) {
      bench.SkipWithError(fault.message.c_str());
    }
    benchmark::DoNotOptimize(out.tellp());
  }
  bench.SetItemsProcessed(bench.iterations() * kDesigns);
}

void batchOf10000CsvFromAStockFileOf200(benchmark::State& bench) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("tolvanek-bench-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(file) << stockText();
  runBatchFrom(bench, file.string());
  std::filesystem::remove(file);
}
BENCHMARK(batchOf10000CsvFromAStockFileOf200)->Unit(benchmark::kMillisecond);

// Anchor: the same batch from E24, a set of 120 values within the same range that no file
// holds.
void anchorBatchOf10000CsvFromE24(benchmark::State& bench) {
  runBatchFrom(bench, "E24");
}
BENCHMARK(anchorBatchOf10000CsvFromE24)->Unit(benchmark::kMillisecond);

// Anchor: the CSV batch's own output written row by row into a stream, flushed after each row
// as the batch's rows are.
void anchorSameBytesWritten(benchmark::State& bench) {
  HostFileSystem files;
  std::istringstream in(batch());
  std::ostringstream out, err;
  runDesignBatch(in, false, files, TOLVANEK_BUILD_DRIVE_C, out, err);
  std::vector<std::string> rows;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) rows.push_back(line + "\n");
  for (auto _ : bench) {
    std::ostringstream written;
    for (const std::string& row : rows) {
      written.write(row.data(), static_cast<std::streamsize>(row.size()));
      written.flush();
    }
    benchmark::DoNotOptimize(written.tellp());
  }
  bench.SetItemsProcessed(bench.iterations() * kDesigns);
  bench.counters["output_bytes"] = static_cast<double>(out.str().size());
}
BENCHMARK(anchorSameBytesWritten)->Unit(benchmark::kMillisecond);

// The batch's designs made once, for the rows alone, as a plain batch holds them.
const std::vector<ReportRecord>& designs() {
  static const std::vector<ReportRecord> made = [] {
    HostFileSystem files;
    std::vector<ReportRecord> reports;
    const FilterKind kinds[] = {FilterKind::lowPass, FilterKind::highPass, FilterKind::bandPass,
                                FilterKind::notch};
    const int tolerances[] = {1, 5, 10};
    for (int i = 0; i < kDesigns; ++i) {
      DesignRequest request;
      request.kind = kinds[i % 4];
      request.frequency = 1.0 + (i * 7919 % 100000) * 100.0;
      request.upper = request.frequency * 10 + 1;
      request.tolerance = tolerances[i % 3];
      reports.emplace_back().design = makeDesign(request, files, TOLVANEK_BUILD_DRIVE_C);
    }
    return reports;
  }();
  return made;
}

// The rows as a plain batch writes them.
void appendCsvRow(std::string& row, const ReportRecord& record) {
  appendCsvBatchRow(row, record, {});
}
void appendJsonRow(std::string& row, const ReportRecord& record) {
  appendJsonRow(row, record.design);
}

void rowsOf(benchmark::State& bench, void (*append)(std::string&, const ReportRecord&)) {
  designs();
  std::string out;
  long allocated = 0;
  for (auto _ : bench) {
    out.clear();
    const long before = bench::allocationCount();
    for (const ReportRecord& design : designs()) append(out, design);
    allocated = bench::allocationCount() - before;
    benchmark::DoNotOptimize(out.data());
  }
  bench.SetItemsProcessed(bench.iterations() * kDesigns);
  bench.counters["output_bytes"] = static_cast<double>(out.size());
  bench.counters["allocations_per_row"] = static_cast<double>(allocated) / kDesigns;
}

void rowsOf10000Csv(benchmark::State& bench) {
  rowsOf(bench, appendCsvRow);
}
BENCHMARK(rowsOf10000Csv)->Unit(benchmark::kMillisecond);

void rowsOf10000Json(benchmark::State& bench) {
  rowsOf(bench, appendJsonRow);
}
BENCHMARK(rowsOf10000Json)->Unit(benchmark::kMillisecond);

// Anchor: the same rows' bytes copied into the same string.
void anchorRowsCopied(benchmark::State& bench, bool json) {
  std::vector<std::string> rows;
  for (const ReportRecord& design : designs()) {
    std::string row;
    (json ? appendJsonRow : appendCsvRow)(row, design);
    rows.push_back(std::move(row));
  }
  std::string out;
  for (auto _ : bench) {
    out.clear();
    for (const std::string& row : rows) out += row;
    benchmark::DoNotOptimize(out.data());
  }
  bench.SetItemsProcessed(bench.iterations() * kDesigns);
  bench.counters["output_bytes"] = static_cast<double>(out.size());
}

void anchorCsvRowsCopied(benchmark::State& bench) {
  anchorRowsCopied(bench, false);
}
BENCHMARK(anchorCsvRowsCopied)->Unit(benchmark::kMillisecond);

void anchorJsonRowsCopied(benchmark::State& bench) {
  anchorRowsCopied(bench, true);
}
BENCHMARK(anchorJsonRowsCopied)->Unit(benchmark::kMillisecond);

// The 1 % table padded to a gigabyte with ascending records 1 ohm apart after its last value,
// made as it is read; the other tables as they are.
class PaddedTables final : public FileSystem {
 public:
  std::unique_ptr<ReadableFile> openForReading(const std::filesystem::path& path) override {
    std::unique_ptr<ReadableFile> file = files_.openForReading(path);
    if (path.filename() != "1RESARY.DAT") return file;
    return std::make_unique<Padded>(std::move(file));
  }
  bool isFolder(const std::filesystem::path& path) override { return files_.isFolder(path); }

 private:
  class Padded final : public ReadableFile {
   public:
    explicit Padded(std::unique_ptr<ReadableFile> file) : file_(std::move(file)) {
      unsigned char bytes[8];
      file_->readAt(file_->size() - 8, bytes);
      std::memcpy(&last_, bytes, sizeof last_);
    }
    std::size_t readAt(std::uint64_t offset, std::span<unsigned char> bytes) override {
      const std::uint64_t own = file_->size();
      if (offset < own)
        return file_->readAt(offset, bytes.first(std::min(bytes.size(), own - offset)));
      if (offset >= size()) return 0;
      const std::size_t count = std::min<std::uint64_t>(bytes.size(), size() - offset) & ~7ull;
      for (std::size_t i = 0; i < count; i += 8) {
        const double value = last_ + static_cast<double>((offset + i - own) / 8 + 1);
        std::memcpy(bytes.data() + i, &value, 8);
      }
      return count;
    }
    std::uint64_t size() const override { return 1ull << 30; }

   private:
    std::unique_ptr<ReadableFile> file_;
    double last_ = 0;
  };

  HostFileSystem files_;
};

// 20 designs of every kind on the 1 % table padded to a gigabyte, beside the same 20 on the
// table as it is: reading only as far as the lookups reach, the two take the same time.
void batchOf20(benchmark::State& bench, FileSystem& files) {
  std::string text;
  for (int i = 0; i < 5; ++i)
    text += "lowpass,1k,,1\nhighpass,2k,,1\nbandpass,50,5000,1\nnotch,60,,1\n";
  for (auto _ : bench) {
    std::istringstream in(text);
    std::ostringstream out;
    std::ostringstream err;
    if (runDesignBatch(in, false, files, TOLVANEK_BUILD_DRIVE_C, out, err) != 0)
      bench.SkipWithError(err.str().c_str());
  }
}

void batchOf20OnAGigabyteTable(benchmark::State& bench) {
  PaddedTables files;
  batchOf20(bench, files);
}
BENCHMARK(batchOf20OnAGigabyteTable)->Unit(benchmark::kMicrosecond);

void anchorBatchOf20OnThePlainTable(benchmark::State& bench) {
  HostFileSystem files;
  batchOf20(bench, files);
}
BENCHMARK(anchorBatchOf20OnThePlainTable)->Unit(benchmark::kMicrosecond);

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
