/*
 * Plays the program without a display: keys come from a script, and shown screens become numbered
 * snapshots in a text stream, a dump folder or both. show() notes why the program waits and may
 * take a snapshot, nextKey() answers from the script, and finish() adds the last screen and the
 * exit row. Bells are counted from one snapshot to the next. A snapshot that cannot be written
 * sets failed_, after which snapshots are only counted and finish() does nothing.
 */
#include "platform/headless/headless_platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "console/code_page_437.h"
#include "platform/headless/dump_folder.h"
#include "platform/png_writer.h"
#include "platform/screen_image.h"

namespace tolvanek {
namespace {

std::string reasonOf(int error) {
  return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

}  // namespace

std::vector<std::string> screenRows(const ScreenModel& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= screen.rows(); ++row) {
    std::string line;
    for (int column = 1; column <= kColumns; ++column) {
      const std::uint8_t code = screen.mode == DisplayMode::text ? screen.cell(row, column).code
                                                                 : screen.graphicsCode(row, column);
      line += utf8Of(code);  // code 0 shows as a blank
    }
    rows.push_back(std::move(line));
  }
  return rows;
}

std::string attributeDump(const ScreenModel& screen) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const std::uint8_t attribute = screen.cell(row, column).attribute;
      out += kHex[attribute >> 4];
      out += kHex[attribute & 0x0F];
    }
    out += '\n';
  }
  return out;
}

std::string snapshotRow(int number, const ScreenModel& screen, std::uint64_t bells) {
  return std::to_string(number) + '\t' + (screen.mode == DisplayMode::text ? "text" : "graphics") +
         '\t' + std::to_string(screen.cursorRow) + '\t' + std::to_string(screen.cursorColumn) +
         '\t' + std::to_string(bells) + '\n';
}

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : options_(std::move(options)) {
  if (!options_.dumpDirectory) return;
  try {
    // Must come before the table is opened: this takes the folder's lock and clears an earlier
    // dump, so O_TRUNC below cannot cut a table that another run still writes.
    dump_.emplace(*options_.dumpDirectory);
  } catch (const DumpFolderRefused& refused) {
    throw ProgramEnd{2, {}, std::string("tolvanek: ") + refused.what()};
  }
  const std::filesystem::path table = dump_->path() / "snapshots.tsv";
  // O_NOFOLLOW makes a symbolic link at this name an error, so the link's target is not truncated.
  table_ = ::open(table.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (table_ < 0) throw std::runtime_error("cannot write " + table.string() + reasonOf(errno));
  writeTableLine(std::string(kSnapshotTableHeading) + '\n');
}

HeadlessPlatform::~HeadlessPlatform() {
  if (table_ >= 0) ::close(table_);
}

void HeadlessPlatform::show(const ScreenModel& screen, WaitReason reason) {
  // Kept even when no snapshot follows, because nextKey() looks at it once the script has run out.
  reason_ = reason;
  if (reason != WaitReason::entryKey) snapshot(screen);
}

Key HeadlessPlatform::nextKey() {
  try {
    // There are two layers of optional: an empty outer one is the end of the script, an empty
    // inner one a press without a key, which rings and lets the loop try the next.
    while (const std::optional<ScriptedKey> key = options_.keys.next()) {
      if (*key) return **key;
      ring();  // a character that code page 437 lacks
    }
  } catch (const KeyScriptError& error) {
    // Found only now in a script that is read as it comes (a pipe): still a usage error.
    throw ProgramEnd{2, {}, std::string("tolvanek: ") + error.what()};
  }
  // The error stop's wait is answered, so that the stop ends with its own status.
  if (reason_ == WaitReason::errorKey) return namedKey(KeyType::enter);
  throw ProgramEnd{3, {}, "tolvanek: the key script ran out while the program waits for a key"};
}

namespace {

// Writes a whole file; throws std::runtime_error naming it when any part cannot be written.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path.string() + reasonOf(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Saved at once, since fclose() may change errno. The close is checked too, because buffered
  // bytes may fail to reach the disk only then.
  const int writeError = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    throw std::runtime_error("cannot write " + path.string() +
                             reasonOf(!written ? writeError : errno));
  }
}

}  // namespace

// The flag is set before the throw, so that a finish() called for this ProgramEnd adds no snapshot
// and no exit row.
void HeadlessPlatform::fail(const std::string& line) {
  failed_ = true;
  throw ProgramEnd{1, {}, "tolvanek: " + line};
}

void HeadlessPlatform::snapshot(const ScreenModel& screen) {
  ++snapshots_;
  if (failed_ || (!options_.textOut && !options_.dumpDirectory)) {
    bells_ = 0;
    return;  // nobody reads this snapshot: only its number counts
  }
  const std::vector<std::string> rows = screenRows(screen);
  // The text goes first: when the stream fails, fail() throws and no file of this number is begun.
  if (options_.textOut) writeText(rows);
  if (options_.dumpDirectory) writeSnapshotFiles(screen, rows);
  bells_ = 0;
}

void HeadlessPlatform::writeText(const std::vector<std::string>& rows) {
  for (const std::string& row : rows) {
    // A row of blanks alone gives npos and so an empty line; "AB" and 78 blanks give "AB".
    const std::size_t end = row.find_last_not_of(' ');
    const std::string trimmed = end == std::string::npos ? "" : row.substr(0, end + 1);
    std::fprintf(options_.textOut, "%s\n", trimmed.c_str());
  }
  std::fprintf(options_.textOut, "\n");
  if (std::fflush(options_.textOut) != 0 || std::ferror(options_.textOut)) {
    fail("cannot write the screens' text" + reasonOf(errno));
  }
}

void HeadlessPlatform::writeSnapshotFiles(const ScreenModel& screen,
                                          const std::vector<std::string>& rows) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d", snapshots_);
  const std::filesystem::path base = *options_.dumpDirectory / name;
  std::vector<std::filesystem::path> written;
  try {
    std::string text;
    for (const std::string& row : rows) text += row + '\n';
    // Each path is listed before its file is written, so that a half-written file is among those
    // removed below.
    written.push_back(base.string() + ".txt");
    writeFile(written.back(), text);
    if (screen.mode == DisplayMode::text) {
      written.push_back(base.string() + ".attr");
      writeFile(written.back(), attributeDump(screen));
    }
    written.push_back(base.string() + ".png");
    writePng(written.back(), renderScreen(screen));
    // The row comes last, so that a row in the table stands for files already written whole.
    writeTableLine(snapshotRow(snapshots_, screen, bells_));
  } catch (const std::runtime_error& error) {
    // Only whole snapshots stay: the files this one had begun are removed.
    for (const std::filesystem::path& path : written) {
      std::error_code ignored;
      // remove() would also delete an empty folder, and a folder at this name was not made by this
      // snapshot.
      if (!std::filesystem::is_directory(path, ignored)) std::filesystem::remove(path, ignored);
    }
    fail(error.what());
  }
}

void HeadlessPlatform::finish(const ScreenModel& screen, const ProgramEnd& end) {
  if (failed_) return;
  snapshot(screen);  // may fail in turn: the caller reports it
  if (table_ >= 0) {
    try {
      writeTableLine("exit\t" + std::to_string(end.status) + '\n');
    } catch (const std::runtime_error& error) {
      fail(error.what());
    }
  }
}

// One line of snapshots.tsv, on the disk before the run goes on. A line that cannot be written
// whole is taken back, so that the table keeps whole lines; throws std::runtime_error naming
// the table and the reason.
void HeadlessPlatform::writeTableLine(const std::string& line) {
  for (std::size_t done = 0; done < line.size();) {
    const ssize_t count = ::write(table_, line.data() + done, line.size() - done);
    if (count > 0) {
      done += static_cast<std::size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else {
      // Saved before ftruncate() can change errno. A count of 0 sets no errno, so it is reported
      // as a full disk.
      const int error = count < 0 ? errno : ENOSPC;
      // tableSize_ is still the end of the last whole line. With 200 bytes in the table and 5 of a
      // 20-byte line written, the file is cut from 205 back to 200. ftruncate() does not move the
      // file offset, so lseek() does, or a later line would leave a gap.
      if (done > 0 && ::ftruncate(table_, tableSize_) == 0) ::lseek(table_, tableSize_, SEEK_SET);
      throw std::runtime_error("cannot write " + (dump_->path() / "snapshots.tsv").string() +
                               reasonOf(error));
    }
  }
  tableSize_ += static_cast<off_t>(line.size());
}

}  // namespace tolvanek
