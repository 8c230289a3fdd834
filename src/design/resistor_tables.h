// The three tables of standard resistor values and the nearest-value lookup in them.
//
// A table file is a headerless sequence of 8-byte records numbered from 1, each one
// resistance in ohms as a little-endian IEEE double, ascending. It is opened, searched and
// closed within one calculation; nothing of it is kept between calculations.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "console/source_location.h"
#include "console/text.h"
#include "program/file_system.h"
#include "program/session.h"

namespace tolvanek {

enum class ResistorTable { onePercent, fivePercent, tenPercent };

// The table's fixed path on drive C:, for example "C:\TOLVANEK\5RESARY.DAT".
const Text& dosPathOf(ResistorTable table);

// Where a drive C: path lies on this machine: below the folder that stands for drive C:,
// one folder per backslash ("C:\TOLVANEK\5RESARY.DAT" is <driveC>/TOLVANEK/5RESARY.DAT).
std::filesystem::path hostPathOf(const std::filesystem::path& driveC, const Text& dosPath);

// A table file open for reading by record number; closed when it goes out of scope. Its bytes
// are read a block at a time and the first block and the last one read are kept, so a scan of
// a standard table costs one read of the file however often it starts again from record 1,
// and a long table is read only as far as the scans reach.
class TableFile {
 public:
  // The bytes one read of the file asks for: 1024 records, more than the longest standard
  // table holds.
  static constexpr std::size_t kBlockSize = 8 * 1024;

  // Opens the file, or raises the error of the failure at `where`: 76 for a missing folder,
  // 53 for a missing file, 70 without permission, 57 for an I/O error, 67 with too many
  // files open, 75 for any other failure (a folder in place of the file, for one).
  TableFile(FileSystem& files, const std::filesystem::path& path, SourceLocation where);

  // The number of bytes that may be read: the size of the file when it was opened.
  std::uint64_t size() const { return size_; }

  // Fills `bytes` from `offset`, which lies within one block, or returns false when the file
  // ends before they are all there. Throws FileFault as a read of just these bytes would
  // fail: a block whose read fails is read again in pieces as they are asked for, so a fault
  // surfaces at the same bytes, and only there, as it would without the blocks.
  bool readWithinBlock(std::uint64_t offset, std::span<unsigned char> bytes) {
    // Most reads of a scan fall in the block the one before used.
    const std::uint64_t within = offset - windowStart_;
    if (offset >= windowStart_ && within <= window_.size() &&
        bytes.size() <= window_.size() - within) {
      std::memcpy(bytes.data(), window_.data() + within, bytes.size());
      return true;
    }
    return readOutsideWindow(offset, bytes);
  }

  // The bytes from `offset` to the end of the block used last, when `offset` lies in it; none
  // otherwise. They stay as they are while the file is open.
  std::span<const unsigned char> keptFrom(std::uint64_t offset) const {
    if (offset < windowStart_ || offset - windowStart_ >= window_.size()) return {};
    return window_.subspan(static_cast<std::size_t>(offset - windowStart_));
  }

  // The bytes of the first block, which stay as they are while the file is open; none when its
  // read failed or it is not read yet.
  std::span<const unsigned char> firstBlock() const {
    return first_ ? first_->bytes : std::span<const unsigned char>();
  }
  // How many records from record 1 on a scan has found to be standard values in order, all of
  // them in the first block; the scans note them as they go.
  long checkedRecords() const { return checkedRecords_; }
  void noteChecked(long records) { checkedRecords_ = std::max(checkedRecords_, records); }

 private:
  struct Block {
    std::uint64_t index = 0;
    std::vector<unsigned char> read;       // the bytes as read, unless the file holds them
    std::span<const unsigned char> bytes;  // short of kBlockSize at the end of the file
  };

  bool readOutsideWindow(std::uint64_t offset, std::span<unsigned char> bytes);
  const Block* blockAt(std::uint64_t index);
  bool readDirectly(std::uint64_t offset, std::span<unsigned char> bytes);

  std::unique_ptr<ReadableFile> file_;
  std::uint64_t size_ = 0;
  std::optional<Block> first_;                // block 0, where every scan starts
  std::optional<Block> later_;                // the last block read after it
  std::optional<std::uint64_t> failedBlock_;  // the last block whose read failed
  std::span<const unsigned char> window_;     // the bytes of the block used last
  std::uint64_t windowStart_ = 0;             // the offset of its first byte
  long checkedRecords_ = 0;
};

// The value of record `record` (from 1), or nothing when the file ends before that record is
// complete: an incomplete last record is not a value. Nothing beyond the size the file had
// when it was opened is read. Error 63 for a record number below 1.
std::optional<double> readTableRecord(TableFile& file, long record,
                                      SourceLocation where = SourceLocation::current());

// A table whose record `record` is no standard value: missing from an empty file, incomplete,
// not a positive number that a single holds (NaN, infinite, 0 or below, beyond the single
// range either way), or not above the record before it.
struct DamagedTable {
  long record;
};

// "C:\TOLVANEK\5RESARY.DAT is damaged at record 12." for the notice and the design command.
Text damagedTableLine(ResistorTable table, const DamagedTable& damaged);

// The records of a table in order from record 1, each checked as the nearest-value scan checks
// it, for a reader that wants the values themselves. Holds no more than the table file's blocks,
// so a long table costs no more memory than a short one.
class TableScan {
 public:
  explicit TableScan(TableFile& file) : file_(file) {}
  // The next record's value, or nothing at the clean end of the table. Throws DamagedTable for
  // the record when it is no standard value, and for an empty table or an incomplete record.
  std::optional<double> next() {
    double value = 0;
    if (!advance(value)) return std::nullopt;
    return value;
  }
  // next() for a loop: true with `value` set to the record's value, false at the clean end.
  bool advance(double& value);
  // advance() until the first record whose value, rounded to single, lies above `target`: true
  // with `value` set to it, false at the clean end with `value` the last value read. The same
  // records checked in the same order, the records of a block already read in one tight loop.
  bool advanceAbove(float target, double& value);
  // The number of the record last read, 0 before the first.
  long record() const { return record_; }

 private:
  TableFile& file_;
  long record_ = 0;
  double previous_ = 0;  // the value of record record_, once there is one
};

// The standard value nearest to `target`, the lower one on a tie; a target equal to the last
// value yields it. Nothing when the table has no value above the target. Throws DamagedTable
// for the first damaged record the scan reaches.
std::optional<float> nearestStandardValue(TableFile& file, float target);

// One resistor to look up: the design-state field of its target and the field of its result.
struct ResistorPair {
  float DesignState::*target;
  float DesignState::*result;
};

// Opens the table below `driveC`, finds each pair's standard value in order (each scan from
// record 1) and closes the table. Returns false, at the first target that lies above every
// value of the table, when no standard value is large enough. Shows nothing; a failing table
// raises its error, and a damaged one throws DamagedTable.
bool findStandardResistors(FileSystem& files, const std::filesystem::path& driveC,
                           ResistorTable table, DesignState& state,
                           std::span<const ResistorPair> pairs);

// findStandardResistors for a pass of the screens. When a target lies above every value of the
// table, or the scan meets a damaged record, the pass ends with a notice instead of a result:
// abortFlag becomes "TRUE", so no schematic or results follow.
void lookupStandardResistors(Session& session, ResistorTable table,
                             std::span<const ResistorPair> pairs);
inline void lookupStandardResistors(Session& session, ResistorTable table,
                                    std::initializer_list<ResistorPair> pairs) {
  lookupStandardResistors(session, table, std::span(pairs.begin(), pairs.size()));
}

}  // namespace tolvanek
