// The standard resistor tables: opening a table file, reading its records by number, and the
// linear nearest-value scan.

#include "design/resistor_tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "console/program_end.h"
#include "console/single_precision.h"

namespace tolvanek {
namespace {

constexpr long kRecordLength = 8;
static_assert(TableFile::kBlockSize % kRecordLength == 0);

// A failed open as the error numbers of the disk operations name it. A missing name is told
// apart by its folder: a folder that is not there is 76, a file missing from a folder is 53.
int openErrorNumber(int error, FileSystem& files, const std::filesystem::path& path) {
  switch (error) {
    case ENOENT:
      return files.isFolder(path.parent_path()) ? 53 : 76;
    case ENOTDIR:
      return 76;
    case EACCES:
    case EPERM:
    case EROFS:
      return 70;
    case EIO:
      return 57;
    case EMFILE:
    case ENFILE:
      return 67;
    default:
      return 75;
  }
}

int readErrorNumber(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return 70;
    default:
      return 57;
  }
}

// The notice that ends a pass without a standard value: in the style of the invalid-selection
// notice, on the blue screen the calculation left, the line centred on row 11, then the menu.
void showTableNotice(Session& session, const Text& line) {
  Console& console = session.console;
  console.setColors(15);
  console.clearScreen();
  console.beep();
  console.moveCursor(
      11, line.size() >= kColumns ? 1 : static_cast<int>(kColumns - line.size()) / 2 + 1);
  console.putLine(line);
  console.moveCursor(13, 18);
  console.readEntry("Press <ENTER> to return to the MAIN MENU.");
  // The later stages of the pass see the same flag as after an M at an entry and do nothing.
  session.state.abortFlag = kTrue;
}

// Whether a double rounds to a single that is finite and above 0: from just above half the
// smallest single (half of it rounds to 0, the even neighbour) to just below halfway between the
// largest single and 2^128 (from there on it rounds to infinity). Not NaN.
bool roundsToPositiveSingle(double value) {
  return value > 0x1p-150 && value < 0x1.ffffffp+127;
}

// Whether a record's value can stand in a table after `before` (nothing for record 1): a
// positive number that stays finite and above 0 as a single, above the value before it.
bool isStandardValue(double value, std::optional<double> before) {
  return roundsToPositiveSingle(value) && (!before || value > *before);
}

// toSingle of a value that rounds to a positive single, in double alone.
float singleOfStandardValue(double value) {
  constexpr float kLargest = std::numeric_limits<float>::max();
  return value > kLargest ? kLargest : static_cast<float>(value);
}

// readTableRecord with the value in `value`: true, or false when the file ends before the
// record is complete. A scan reads through this, since an optional returned at every record
// takes a round trip through memory that costs more than the record's read.
bool readRecord(TableFile& file, long record, double& value, SourceLocation where) {
  if (record < 1) raiseError(63, where);
  std::array<unsigned char, kRecordLength> bytes{};
  const std::uint64_t start = static_cast<std::uint64_t>(record - 1) * kRecordLength;
  try {
    // No record spans two blocks: a block holds a whole number of records.
    if (!file.readWithinBlock(start, bytes)) return false;
  } catch (const FileFault& fault) {
    raiseError(readErrorNumber(fault.error), where);
  }
  std::uint64_t bits = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&bits, bytes.data(), sizeof bits);
  } else {
    for (std::size_t i = bytes.size(); i-- > 0;) bits = (bits << 8) | bytes[i];
  }
  std::memcpy(&value, &bits, sizeof value);  // std::bit_cast, which not every library has yet
  return true;
}

}  // namespace

const Text& dosPathOf(ResistorTable table) {
  static const Text onePercent = "C:\\TOLVANEK\\1RESARY.DAT";
  static const Text fivePercent = "C:\\TOLVANEK\\5RESARY.DAT";
  static const Text tenPercent = "C:\\TOLVANEK\\10RESARY.DAT";
  switch (table) {
    case ResistorTable::fivePercent:
      return fivePercent;
    case ResistorTable::tenPercent:
      return tenPercent;
    case ResistorTable::onePercent:
      break;
  }
  return onePercent;
}

Text damagedTableLine(ResistorTable table, const DamagedTable& damaged) {
  return dosPathOf(table) + " is damaged at record " + std::to_string(damaged.record) + ".";
}

std::filesystem::path hostPathOf(const std::filesystem::path& driveC, const Text& dosPath) {
  std::filesystem::path path = driveC;
  std::size_t start = dosPath.find('\\');
  start = start == Text::npos ? 0 : start + 1;
  while (start <= dosPath.size()) {
    std::size_t end = dosPath.find('\\', start);
    if (end == Text::npos) end = dosPath.size();
    if (end > start) path /= dosPath.substr(start, end - start);
    start = end + 1;
  }
  return path;
}

TableFile::TableFile(FileSystem& files, const std::filesystem::path& path, SourceLocation where) {
  try {
    file_ = files.openForReading(path);
  } catch (const FileFault& fault) {
    raiseError(openErrorNumber(fault.error, files, path), where);
  }
  size_ = file_->size();
}

bool TableFile::readOutsideWindow(std::uint64_t offset, std::span<unsigned char> bytes) {
  // A file that grows while it is read, or that never ends, is read only to its first size.
  if (offset > size_ || bytes.size() > size_ - offset) return false;
  const std::uint64_t index = offset / kBlockSize;
  if (const Block* block = blockAt(index)) {
    window_ = block->bytes;
    windowStart_ = index * kBlockSize;
    const std::uint64_t within = offset - windowStart_;
    // The block is short when the file shrank after the open.
    if (within > block->bytes.size() || bytes.size() > block->bytes.size() - within) return false;
    std::memcpy(bytes.data(), block->bytes.data() + within, bytes.size());
    return true;
  }
  return readDirectly(offset, bytes);
}

// The block, read now if it is not kept; nothing when its read fails.
const TableFile::Block* TableFile::blockAt(std::uint64_t index) {
  if (first_ && first_->index == index) return &*first_;
  if (later_ && later_->index == index) return &*later_;
  if (failedBlock_ == index) return nullptr;
  const std::uint64_t start = index * kBlockSize;
  // At most one block: the size fits any size_t, wasm's 32 bits among them.
  const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, size_ - start));
  std::optional<Block>& slot = index == 0 ? first_ : later_;
  // A file that holds its bytes lends them: what the reads below would copy.
  if (const std::span<const unsigned char> held = file_->heldBytes(start, length); !held.empty()) {
    slot = Block{index, {}, held};
    return &*slot;
  }
  Block block{index, std::vector<unsigned char>(length), {}};
  std::size_t got = 0;
  try {
    while (got < block.read.size()) {
      const std::size_t count = file_->readAt(start + got, std::span(block.read).subspan(got));
      if (count == 0) break;  // the file shrank after the open
      got += count;
    }
  } catch (const FileFault&) {
    // The bytes are read as they are asked for instead, which tells where the fault lies.
    failedBlock_ = index;
    return nullptr;
  }
  block.read.resize(got);
  slot = std::move(block);
  slot->bytes = slot->read;
  return &*slot;
}

bool TableFile::readDirectly(std::uint64_t offset, std::span<unsigned char> bytes) {
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t count = file_->readAt(offset + got, bytes.subspan(got));
    if (count == 0) return false;  // the file ends before the bytes are all there
    got += count;
  }
  return true;
}

std::optional<double> readTableRecord(TableFile& file, long record, SourceLocation where) {
  double value = 0;
  if (!readRecord(file, record, value, where)) return std::nullopt;
  return value;
}

bool TableScan::advance(double& value) {
  const long record = record_ + 1;
  double read = 0;
  if (!readRecord(file_, record, read, SourceLocation::current())) {
    // An empty file, or an incomplete record, is a damaged table; anything else is its end.
    const std::uint64_t start = static_cast<std::uint64_t>(record - 1) * kRecordLength;
    if (record == 1 || start < file_.size()) throw DamagedTable{record};
    return false;
  }
  if (!isStandardValue(read, record == 1 ? std::nullopt : std::optional(previous_))) {
    throw DamagedTable{record};
  }
  previous_ = read;
  record_ = record;
  value = read;
  return true;
}

bool TableScan::advanceAbove(float target, double& value) {
  // Exact: the target is widened to the record's precision, the record is not narrowed; a
  // value above it that rounds to it as a single is not above it.
  const auto above = [target](double read) {
    return read > static_cast<double>(target) && singleOfStandardValue(read) > target;
  };
  const auto valueIn = [](std::span<const unsigned char> bytes, std::size_t index) {
    double read = 0;
    std::memcpy(&read, bytes.data() + index * kRecordLength, sizeof read);
    return read;
  };
  // The records of the first block that a scan of this file checked before are ascending
  // standard values: the first of them above the target is found by bisection.
  if (const long checked = file_.checkedRecords(); record_ == 0 && checked > 0) {
    const std::span<const unsigned char> first = file_.firstBlock();
    std::size_t low = 0, high = static_cast<std::size_t>(checked);
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (above(valueIn(first, middle))) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    const bool found = low < static_cast<std::size_t>(checked);
    const std::size_t index = found ? low : low - 1;
    record_ = static_cast<long>(index) + 1;
    previous_ = value = valueIn(first, index);
    if (found) return true;
  }
  for (;;) {
    const std::uint64_t offset = static_cast<std::uint64_t>(record_) * kRecordLength;
    std::span<const unsigned char> kept;
    if constexpr (std::endian::native == std::endian::little) kept = file_.keptFrom(offset);
    const std::size_t count = kept.size() / kRecordLength;  // an incomplete record is left
    if (count == 0) {
      if (!advance(value)) return false;
      if (above(value)) return true;
      continue;
    }
    // Every record from record 1 to the one read last is checked, those of the first block
    // for the scans after this one.
    const bool firstBlock = offset < TableFile::kBlockSize;
    for (std::size_t i = 0; i < count; ++i) {
      const double read = valueIn(kept, i);
      const long record = record_ + 1;
      if (!(roundsToPositiveSingle(read) && (record == 1 || read > previous_))) {
        if (firstBlock) file_.noteChecked(record_);
        throw DamagedTable{record};
      }
      previous_ = read;
      record_ = record;
      value = read;
      if (above(read)) {
        if (firstBlock) file_.noteChecked(record_);
        return true;
      }
    }
    if (firstBlock) file_.noteChecked(record_);
  }
}

std::optional<float> nearestStandardValue(TableFile& file, float target) {
  // Scan from record 1 to the first value that, rounded to single, lies above the target.
  TableScan scan(file);
  double value = 0;
  if (!scan.advanceAbove(target, value)) {
    // A clean end of a table whose last value equals the target yields that value at
    // distance 0. (A table without a first record is damaged, so there is a last one.)
    if (toSingle(value) == target) return target;
    return std::nullopt;
  }
  const float upper = toSingle(value);
  const long last = scan.record();

  const float upperDistance = toSingle(static_cast<long double>(upper) - target);
  // The record before the one that ended the scan; below the first value this asks for
  // record 0, which is error 63.
  double before = 0;
  const float lower =
      readRecord(file, last - 1, before, SourceLocation::current()) ? toSingle(before) : 0.0f;
  const float lowerDistance = toSingle(static_cast<long double>(target) - lower);
  // Equal distances go to the lower value.
  return upperDistance < lowerDistance ? upper : lower;
}

namespace {

// hostPathOf a table, kept from the last calculation on the same drive folder: a batch of
// designs asks for the same three paths thousands of times, and building one costs more than
// its lookups. Only the name is kept; the file is opened anew every time.
const std::filesystem::path& tablePathOf(const std::filesystem::path& driveC, ResistorTable table) {
  struct Kept {
    std::filesystem::path driveC;
    std::optional<std::filesystem::path> path;
  };
  thread_local std::array<Kept, 3> kept;
  Kept& slot = kept[static_cast<std::size_t>(table)];
  if (!slot.path || slot.driveC.native() != driveC.native()) {
    slot.path = hostPathOf(driveC, dosPathOf(table));
    slot.driveC = driveC;
  }
  return *slot.path;
}

}  // namespace

bool findStandardResistors(FileSystem& files, const std::filesystem::path& driveC,
                           ResistorTable table, DesignState& state,
                           std::span<const ResistorPair> pairs) {
  TableFile file(files, tablePathOf(driveC, table), SourceLocation::current());
  for (const ResistorPair& pair : pairs) {
    const std::optional<float> value = nearestStandardValue(file, state.*pair.target);
    if (!value) return false;
    state.*pair.result = *value;
  }
  return true;
}

void lookupStandardResistors(Session& session, ResistorTable table,
                             std::span<const ResistorPair> pairs) {
  // What is on the screen (the calculation's notice) stays in view while the table is searched.
  session.console.platform().present(session.console.screen());
  const Text& dosPath = dosPathOf(table);
  bool found = false;
  try {
    found = findStandardResistors(session.files, session.driveC, table, session.state, pairs);
  } catch (ConsoleError& error) {
    // Standard error then tells which file failed, and where it lies on this machine.
    error.subject = dosPath + " (" + hostPathOf(session.driveC, dosPath).string() + ")";
    throw;
  } catch (const DamagedTable& damaged) {
    showTableNotice(session, damagedTableLine(table, damaged));
    return;
  }
  // The table is closed again before the notice is shown.
  if (!found) showTableNotice(session, "No standard resistor is large enough for this design.");
}

}  // namespace tolvanek
