// How the lookup reads a table file: a whole block at a time, so a calculation on a standard
// table costs one read of the file, while a read fault, a file that shrinks after the open and
// a long or padded table still end exactly where reading record by record would end them. The
// tables are made on the fly, so one can be a gigabyte long.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "console/program_end.h"
#include "console/single_precision.h"
#include "design/resistor_tables.h"

namespace tolvanek {
namespace {

constexpr std::uint64_t kGigabyte = 1ull << 30;
const std::filesystem::path kDriveC = "/c";
const std::filesystem::path kFivePercent = "/c/TOLVANEK/5RESARY.DAT";

// A table file: record n holds 100 + n ohms, some records replaced, `records` of them, then
// `strayBytes` bytes of an incomplete record.
struct MadeTable {
  std::uint64_t records = 0;
  std::map<std::uint64_t, double> replaced = {};
  int strayBytes = 0;

  static double plain(std::uint64_t record) { return 100.0 + static_cast<double>(record); }
  std::uint64_t size() const { return records * 8 + strayBytes; }
  double record(std::uint64_t number) const {
    const auto found = replaced.find(number);
    return found != replaced.end() ? found->second : plain(number);
  }
  unsigned char byteAt(std::uint64_t offset) const {
    if (offset >= records * 8) return 0x40;
    const double value = record(offset / 8 + 1);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<unsigned char>(bits >> (8 * (offset % 8)));
  }
};

// One table below /c/TOLVANEK that records every read, fails any read that touches the bytes
// from `faultFrom` on, and may tell an open a size other than its own (a file that shrank).
class RecordingFileSystem final : public FileSystem {
 public:
  MadeTable table;
  std::optional<std::uint64_t> faultFrom;
  int faultError = EIO;
  std::optional<std::uint64_t> sizeShown;
  int opens = 0;
  int openFiles = 0;
  std::uint64_t reads = 0;
  std::uint64_t bytesRead = 0;
  std::size_t longestRead = 0;  // the most bytes one read asked for

  std::unique_ptr<ReadableFile> openForReading(const std::filesystem::path& path) override {
    if (path != kFivePercent) throw FileFault{ENOENT};
    ++opens;
    return std::make_unique<File>(*this);
  }
  bool isFolder(const std::filesystem::path& path) override { return path == "/c/TOLVANEK"; }

 private:
  class File final : public ReadableFile {
   public:
    explicit File(RecordingFileSystem& owner) : owner_(owner) { ++owner_.openFiles; }
    ~File() override { --owner_.openFiles; }
    std::size_t readAt(std::uint64_t offset, std::span<unsigned char> bytes) override {
      ++owner_.reads;
      owner_.longestRead = std::max(owner_.longestRead, bytes.size());
      const std::uint64_t size = owner_.table.size();
      if (offset >= size) return 0;
      const std::size_t count = std::min<std::uint64_t>(bytes.size(), size - offset);
      if (owner_.faultFrom && offset + count > *owner_.faultFrom) {
        throw FileFault{owner_.faultError};
      }
      for (std::size_t i = 0; i < count; ++i) bytes[i] = owner_.table.byteAt(offset + i);
      owner_.bytesRead += count;
      return count;
    }
    std::uint64_t size() const override { return owner_.sizeShown.value_or(owner_.table.size()); }

   private:
    RecordingFileSystem& owner_;
  };
};

// The nearest plain value by brute force: candidates 100 + n for every record n of the table.
float nearestPlainValue(std::uint64_t records, float target) {
  std::uint64_t upper = 1;
  while (upper <= records && !(toSingle(MadeTable::plain(upper)) > target)) ++upper;
  const float high = toSingle(MadeTable::plain(upper));
  const float low = toSingle(MadeTable::plain(upper - 1));
  return toSingle(static_cast<long double>(high) - target) <
                 toSingle(static_cast<long double>(target) - low)
             ? high
             : low;
}

// What one calculation came to: its two resistors, its error number or its damaged record.
struct Outcome {
  float resistor1 = 0;
  float resistor2 = 0;
  int error = 0;
  long damagedAt = 0;
  bool found = false;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out) {
  *out << o.resistor1 << " " << o.resistor2 << " error " << o.error << " damaged at " << o.damagedAt
       << (o.found ? " found" : " not found");
}

// The calculation of a band pass (or a low pass when `target2` is 0) on the 5 % table.
Outcome calculate(RecordingFileSystem& files, float target1, float target2 = 0) {
  DesignState state;
  state.resistorTarget1 = target1;
  state.resistorTarget2 = target2;
  std::vector<ResistorPair> pairs{{&DesignState::resistorTarget1, &DesignState::resistor1}};
  if (target2 != 0) pairs.push_back({&DesignState::resistorTarget2, &DesignState::resistor2});
  Outcome outcome;
  try {
    outcome.found = findStandardResistors(files, kDriveC, ResistorTable::fivePercent, state, pairs);
  } catch (const ConsoleError& error) {
    outcome.error = error.number;
  } catch (const DamagedTable& damaged) {
    outcome.damagedAt = damaged.record;
  }
  outcome.resistor1 = state.resistor1;
  outcome.resistor2 = state.resistor2;
  EXPECT_EQ(files.openFiles, 0);  // closed on every way out
  return outcome;
}

Outcome foundPlain(std::uint64_t records, float target1, float target2 = 0) {
  return {nearestPlainValue(records, target1),
          target2 == 0 ? 0 : nearestPlainValue(records, target2), 0, 0, true};
}

TEST(TableBlockReads, ACalculationOnAStandardSizedTableReadsItOnce) {
  // The sizes of the 10 %, 5 % and 1 % tables; the second target lies below the first, as the
  // notch's does, so its scan starts from record 1 again.
  for (std::uint64_t records : {85u, 169u, 673u}) {
    SCOPED_TRACE(records);
    RecordingFileSystem files;
    files.table.records = records;
    const float high = static_cast<float>(MadeTable::plain(records)) - 0.3f;
    const float low = 101.6f;
    EXPECT_EQ(calculate(files, high, low), foundPlain(records, high, low));
    EXPECT_EQ(files.reads, 1u);
    // The next calculation opens and reads the file anew.
    EXPECT_EQ(calculate(files, low), foundPlain(records, low));
    EXPECT_EQ(files.opens, 2);
    EXPECT_EQ(files.reads, 2u);
  }
}

TEST(TableBlockReads, RecordsEitherSideOfABlockEdgeAreFound) {
  // The scan ends on the first record of a block, so the lower neighbour lies in the block
  // before: block 0, which stays, or a later one, which is read again.
  constexpr std::uint64_t kRecordsPerBlock = TableFile::kBlockSize / 8;
  RecordingFileSystem files;
  files.table.records = 3 * kRecordsPerBlock + 10;
  for (std::uint64_t edge : {kRecordsPerBlock, 2 * kRecordsPerBlock}) {
    for (std::uint64_t record = edge - 1; record <= edge + 2; ++record) {
      for (float offset : {0.0f, 0.4f, 0.6f}) {
        const float target = static_cast<float>(MadeTable::plain(record)) + offset;
        SCOPED_TRACE(target);
        EXPECT_EQ(calculate(files, target, 150), foundPlain(files.table.records, target, 150));
      }
    }
  }
  EXPECT_LE(files.longestRead, TableFile::kBlockSize);
}

// A calculation's second lookup starts from record 1 again, over records its first lookup may
// have checked: it must come to what a lookup alone in a calculation of its own comes to, on
// either side of the first one's reach, with damage between the two.
TEST(TableBlockReads, ASecondLookupFindsWhatALookupAloneFinds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const float firsts[] = {150.4f, 350.4f, 772.9f};
  const float seconds[] = {100.2f, 101, 150.4f, 150.6f, 151,    250.5f, 349.6f, 350.4f,
                           351.5f, 450, 499.5f, 501,    772.9f, 773,    800};
  for (const bool damaged : {false, true}) {
    for (const float first : firsts) {
      for (const float second : seconds) {
        SCOPED_TRACE(::testing::Message() << (damaged ? "damaged " : "") << first << " " << second);
        RecordingFileSystem files;
        files.table.records = 673;
        if (damaged) files.table.replaced = {{400, nan}};
        const Outcome alone1 = calculate(files, first), alone2 = calculate(files, second);
        Outcome expected = alone1;
        if (alone1.found) {
          expected = alone2;
          expected.resistor2 = alone2.resistor1;
          expected.resistor1 = alone1.resistor1;
        }
        EXPECT_EQ(calculate(files, first, second), expected);
      }
    }
  }
}

TEST(TableBlockReads, AReadFaultCountsOnlyWhereTheScanReaches) {
  // A fault in a block's bytes beyond the records a scan needs is never met, as it would not
  // be when reading record by record; a scan that reaches the bytes fails there, with the
  // error number of the fault.
  const struct {
    const char* name;
    std::uint64_t records;
    std::uint64_t faultFrom;  // the first byte that fails
    int fault;
    int error;  // 0: the values are found
  } cases[] = {
      {"BeyondTheTarget", 673, 600 * 8, EIO, 0},
      {"InTheRecordAfterTheTarget", 673, 251 * 8 + 3, EIO, 0},
      {"InTheRecordThatEndsTheScan", 673, 250 * 8 + 7, EIO, 57},
      {"BeforeTheTarget", 673, 20 * 8, EACCES, 70},
      {"InALaterBlockBeyondTheTarget", 5000, 4000 * 8, EIO, 0},
      {"InALaterBlockBeforeTheTarget", 5000, 2000 * 8, EPERM, 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingFileSystem files;
    files.table.records = c.records;
    files.faultFrom = c.faultFrom;
    files.faultError = c.fault;
    // The scan of 350.4 ohms ends at record 251; in the long table, 3100.4 ohms at 3001.
    const float target = c.records == 673 ? 350.4f : 3100.4f;
    EXPECT_EQ(calculate(files, target, 120.6f),
              c.error == 0 ? foundPlain(c.records, target, 120.6f) : Outcome{.error = c.error});
  }
}

TEST(TableBlockReads, DamageIsFoundAtItsRecordInAnyBlock) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    MadeTable table;
    std::optional<std::uint64_t> sizeShown;
    float target;
    long damagedAt;
  } cases[] = {
      {"NaNInTheFirstBlock", {.records = 673, .replaced = {{300, nan}}}, {}, 500, 300},
      {"DescendingInALaterBlock", {.records = 5000, .replaced = {{3000, 1}}}, {}, 4000, 3000},
      {"IncompleteLastRecord", {.records = 2000, .strayBytes = 5}, {}, 3000, 2001},
      // The file lost its last bytes after the open: the record they belonged to is damaged.
      {"ShrankWithinARecord", {.records = 300, .strayBytes = 3}, 673 * 8, 500, 301},
      {"ShrankToARecordsEnd", {.records = 1500}, 5000 * 8, 3000, 1501},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingFileSystem files;
    files.table = c.table;
    files.sizeShown = c.sizeShown;
    EXPECT_EQ(calculate(files, c.target), Outcome{.damagedAt = c.damagedAt});
  }
}

TEST(TableBlockReads, AGigabyteTableIsReadInBlocksOnlyAsFarAsTheScanReaches) {
  const struct {
    const char* name;
    std::map<std::uint64_t, double> replaced;
    float target;
    Outcome expected;
    std::uint64_t reach;  // the records the scan reads
  } cases[] = {
      {"TargetNearTheStart", {}, 1000.4f, foundPlain(kGigabyte / 8, 1000.4f, 120.6f), 901},
      {"TargetFarIn", {}, 200000.4f, foundPlain(kGigabyte / 8, 200000.4f, 120.6f), 199901},
      {"DamagedFarIn", {{150000, 0}}, 200000.4f, {.damagedAt = 150000}, 150000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingFileSystem files;
    files.table = {.records = kGigabyte / 8, .replaced = c.replaced};
    EXPECT_EQ(calculate(files, c.target, 120.6f), c.expected);
    EXPECT_LE(files.longestRead, TableFile::kBlockSize);
    // The first scan's reach and a block more for each scan, never the rest of the file.
    EXPECT_LE(files.bytesRead, c.reach * 8 + 3 * TableFile::kBlockSize);
  }
}

}  // namespace
}  // namespace tolvanek
