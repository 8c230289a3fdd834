// How the design command reads the resistor tables: the same design and the same failure as the
// screens' lookup on every table, each table read once per run, and never more of a long table
// than the lookups reach. The tables are made on the fly, so one can be a gigabyte long.

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "command/analysis/standard_series.h"
#include "command/buffered_files.h"
#include "command/design_command.h"
#include "command/filter_design.h"
#include "command/frequency_reader.h"
#include "console/console.h"
#include "console/program_end.h"
#include "design/component_values.h"

namespace tolvanek {
namespace {

constexpr std::uint64_t kGigabyte = 1ull << 30;
const std::filesystem::path kOnePercent = "/c/TOLVANEK/1RESARY.DAT";

// A table file's records: `values` first, then ascending records 1 ohm apart up to `paddedTo`
// bytes, some records replaced, then `strayBytes` bytes of an incomplete record.
struct MadeTable {
  std::vector<double> values = {};
  std::uint64_t paddedTo = 0;
  std::map<std::uint64_t, double> replaced = {};  // by record number, from 1
  int strayBytes = 0;
  std::optional<std::uint64_t> sizeShown = {};  // what an open tells: a file that grows

  std::uint64_t records() const { return std::max<std::uint64_t>(values.size(), paddedTo / 8); }
  std::uint64_t size() const { return records() * 8 + strayBytes; }
  double record(std::uint64_t number) const {
    if (const auto found = replaced.find(number); found != replaced.end()) return found->second;
    if (number <= values.size()) return values[number - 1];
    return values.back() + static_cast<double>(number - values.size());
  }
  unsigned char byteAt(std::uint64_t offset) const {
    if (offset >= records() * 8) return 0x40;
    std::uint64_t bits = 0;
    const double value = record(offset / 8 + 1);
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<unsigned char>(bits >> (8 * (offset % 8)));
  }
};

// Tables by path below /c/TOLVANEK, counting the opens of each and every byte read.
class CountingFileSystem final : public FileSystem {
 public:
  std::map<std::filesystem::path, MadeTable> tables;
  std::map<std::filesystem::path, int> opens;
  std::uint64_t bytesRead = 0;

  std::unique_ptr<ReadableFile> openForReading(const std::filesystem::path& path) override {
    const auto table = tables.find(path);
    if (table == tables.end()) throw FileFault{ENOENT};
    ++opens[path];
    return std::make_unique<File>(*this, table->second);
  }
  bool isFolder(const std::filesystem::path& path) override { return path == "/c/TOLVANEK"; }

 private:
  class File final : public ReadableFile {
   public:
    File(CountingFileSystem& owner, const MadeTable& table) : owner_(owner), table_(table) {}
    std::size_t readAt(std::uint64_t offset, std::span<unsigned char> bytes) override {
      const std::uint64_t size = table_.size();
      if (offset >= size) return 0;
      const std::size_t count = std::min<std::uint64_t>(bytes.size(), size - offset);
      for (std::size_t i = 0; i < count; ++i) bytes[i] = table_.byteAt(offset + i);
      owner_.bytesRead += count;
      return count;
    }
    std::uint64_t size() const override { return table_.sizeShown.value_or(table_.size()); }

   private:
    CountingFileSystem& owner_;
    const MadeTable& table_;
  };
};

std::vector<double> e96() {
  const std::span<const double> values = seriesValues(StandardSeries::e96);
  return {values.begin(), values.end()};
}

// The record number of `value` in the E96 table.
std::uint64_t recordOf(double value) {
  const std::vector<double> values = e96();
  return std::find(values.begin(), values.end(), value) - values.begin() + 1;
}

// What a design came to: its resistors, or its one line of failure.
struct Outcome {
  std::vector<double> resistors;
  std::string failure;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
  for (double r : outcome.resistors) *out << r << " ";
  *out << outcome.failure;
}

struct Request {
  const char* kind;
  std::vector<std::string> frequencies;
};

const Request kRequests[] = {{"lowpass", {"1k"}}, {"bandpass", {"50", "5k"}}, {"notch", {"60"}}};

// The screens' lookup on the table without the command's reading in between, its failure in
// the words the command uses for it.
Outcome screensOutcome(const Request& request, CountingFileSystem& files) {
  DesignRequest design;
  design.kind = *filterKindNamed(request.kind);
  design.frequency = *readFrequency(request.frequencies[0]);
  if (request.frequencies.size() > 1) design.upper = *readFrequency(request.frequencies[1]);
  DesignState state = enteredStateOf(design);
  const std::string where = " (" + kOnePercent.string() + ")";
  try {
    if (!calculateParts(design.kind, state, files, "/c")) {
      return {{}, std::string(kNoneLargeEnough)};  // the screens' notice in the command's words
    }
  } catch (const DamagedTable& damaged) {
    return {{},
            "C:\\TOLVANEK\\1RESARY.DAT is damaged at record " + std::to_string(damaged.record) +
                "." + where};
  } catch (const ConsoleError& error) {
    return {{},
            "error " + std::to_string(error.number) + ": " +
                std::string(errorMessageOf(error.number)) + where};
  }
  switch (design.kind) {
    case FilterKind::bandPass:
      return {{state.resistor1, state.resistor2}, ""};
    case FilterKind::notch:
      return {{state.resistor1, state.resistor3}, ""};
    default:
      return {{state.resistor1}, ""};
  }
}

Outcome outcomeOfJson(const nlohmann::json& report) {
  if (report.contains("error")) return {{}, report["error"]};
  Outcome outcome;
  // The notch's R2 is R1, as the screens' state has it.
  for (const char* name : {"R1", report["kind"] == "notch" ? "R3" : "R2"}) {
    if (report["parts"].contains(name)) outcome.resistors.push_back(report["parts"][name]["ohms"]);
  }
  return outcome;
}

// One design of the command, alone (with the analysis options given) or as a batch's one row.
Outcome commandOutcome(const Request& request, CountingFileSystem& files, bool batch,
                       const AnalysisArguments& analysis = {}) {
  DesignOptions options;
  options.format = "json";
  options.driveC = "/c";
  std::string line = std::string(request.kind) + "," + request.frequencies[0] + ",";
  if (request.frequencies.size() > 1) line += request.frequencies[1];
  std::istringstream in(line + ",1\n");
  if (batch) {
    options.batch = "-";
  } else {
    options.kind = request.kind;
    options.frequencies = request.frequencies;
    options.analysis = analysis;
  }
  std::ostringstream out, err;
  const int status = runDesignCommand(options, files, in, out, err);
  if (batch) return outcomeOfJson(nlohmann::json::parse(out.str()));
  if (status == 0) return outcomeOfJson(nlohmann::json::parse(out.str()));
  std::string failure = err.str();
  const std::string prefix = "tolvanek: design: ";
  EXPECT_TRUE(failure.starts_with(prefix) && failure.ends_with("\n")) << failure;
  return {{}, failure.substr(prefix.size(), failure.size() - prefix.size() - 1)};
}

struct TableCase {
  const char* name;
  MadeTable table;
  // For the alternatives of the low pass at 1 kHz, which read on to ten times its resistor:
  // the record they find damaged where the screens' lookup stops before it, 0 for none.
  std::uint64_t damagedForTheAlternatives = 0;
};

std::vector<TableCase> tableCases() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Values far below 1 ohm before the series push its records past the kept blocks.
  std::vector<double> longTable;
  for (int i = 1; i <= 300000; ++i) longTable.push_back(i * 1e-6);
  for (double value : e96()) longTable.push_back(value);
  const std::vector<double> series = e96();
  const std::vector<double> upTo1k(series.begin(), series.begin() + recordOf(1000));
  const std::vector<double> from10k(series.begin() + recordOf(10000) - 1, series.end());
  return {
      {"Intact", {.values = e96()}},
      {"PaddedToAGigabyte", {.values = e96(), .paddedTo = kGigabyte}},
      {"NaNBelowEveryTarget", {.values = e96(), .replaced = {{recordOf(1), nan}}}},
      {"ZeroBelowTheTarget", {.values = e96(), .replaced = {{recordOf(1000), 0}}}},
      // The low pass's lookup stops at 1.62 kΩ, the first value above its 1.59 kΩ target.
      {"DescendingJustPastTheLookup",
       {.values = e96(), .replaced = {{recordOf(1620) + 1, 1000}}},
       recordOf(1620) + 1},
      {"InfiniteBeyondEveryLookup", {.values = e96(), .replaced = {{recordOf(1e6), HUGE_VAL}}}},
      {"Empty", {}},
      {"GrowsWhileRead", {.values = e96(), .sizeShown = recordOf(1000) * 8}},
      {"IncompleteRecordAfterTheLast", {.values = upTo1k, .strayBytes = 7}},
      {"EndsBelowTheTargets", {.values = upTo1k}},
      {"StartsAboveTheTargets", {.values = from10k}},
      {"TargetsBeyondTheKeptBlocks", {.values = longTable}},
      {"DamagedBeyondTheKeptBlocks", {.values = longTable, .replaced = {{200000, -1}}}},
  };
}

TEST(TableReading, TheCommandMakesTheScreensDesignOrFailsAtTheSameRecord) {
  for (const TableCase& c : tableCases()) {
    SCOPED_TRACE(c.name);
    CountingFileSystem files;
    files.tables[kOnePercent] = c.table;
    for (const Request& request : kRequests) {
      SCOPED_TRACE(request.kind);
      const Outcome screens = screensOutcome(request, files);
      EXPECT_EQ(commandOutcome(request, files, false), screens);
      EXPECT_EQ(commandOutcome(request, files, true), screens);
    }
    // The alternatives make the same design, and read on with the same checks.
    AnalysisArguments alternatives;
    alternatives.alternatives = true;
    Outcome expected = screensOutcome(kRequests[0], files);
    if (c.damagedForTheAlternatives != 0) {
      expected = {{},
                  "C:\\TOLVANEK\\1RESARY.DAT is damaged at record " +
                      std::to_string(c.damagedForTheAlternatives) + ". (" + kOnePercent.string() +
                      ")"};
    }
    EXPECT_EQ(commandOutcome(kRequests[0], files, false, alternatives), expected);
  }
}

TEST(TableReading, ABatchReadsEachTableOnce) {
  const std::string designs = "lowpass,1k,,1\nbandpass,50,5k,5\nnotch,60,,10\nhighpass,15k,,5\n";
  std::map<std::filesystem::path, int> opens;
  std::uint64_t bytesRead = 0;
  for (int repeats : {1, 25}) {
    SCOPED_TRACE(repeats);
    CountingFileSystem files;
    for (const auto& [name, series] : {std::pair{"1RESARY.DAT", StandardSeries::e96},
                                       {"5RESARY.DAT", StandardSeries::e24},
                                       {"10RESARY.DAT", StandardSeries::e12}}) {
      const std::span<const double> values = seriesValues(series);
      files.tables[std::filesystem::path("/c/TOLVANEK") / name].values.assign(values.begin(),
                                                                              values.end());
    }
    std::string batch;
    for (int i = 0; i < repeats; ++i) batch += designs;
    std::istringstream in(batch);
    std::ostringstream out, err;
    DesignOptions options;
    options.batch = "-";
    options.driveC = "/c";
    EXPECT_EQ(runDesignCommand(options, files, in, out, err), 0) << err.str();
    for (const auto& [path, count] : files.opens) EXPECT_EQ(count, 1) << path;
    if (repeats == 1) {
      opens = files.opens;
      bytesRead = files.bytesRead;
      EXPECT_EQ(opens.size(), 3u);
    }
    EXPECT_EQ(files.opens, opens);
    EXPECT_EQ(files.bytesRead, bytesRead);
  }
}

TEST(TableReading, AGigabyteTableIsReadOnlyAsFarAsTheLookupsReach) {
  AnalysisArguments alternatives, compensated, spread;
  alternatives.alternatives = true;
  compensated.compensate = true;
  compensated.alternatives = true;
  spread.spread = true;
  spread.samples = "100";
  const struct {
    const char* name;
    const Request& request;
    bool batch;
    AnalysisArguments analysis;
  } runs[] = {{"low pass", kRequests[0], false, {}},
              {"band pass batch", kRequests[1], true, {}},
              {"notch alternatives", kRequests[2], false, alternatives},
              {"band pass compensated", kRequests[1], false, compensated},
              {"notch spread", kRequests[2], false, spread}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    CountingFileSystem files;
    files.tables[kOnePercent] = {.values = e96(), .paddedTo = kGigabyte};
    EXPECT_FALSE(commandOutcome(run.request, files, run.batch, run.analysis).resistors.empty());
    EXPECT_LE(files.bytesRead, BufferedFileSystem::kBlockSize);
  }
}

}  // namespace
}  // namespace tolvanek
