#include "platform/headless/headless_platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "console/code_page_437.h"
#include "platform/headless/dump_folder.h"
#include "platform/png_writer.h"
#include "platform/screen_image.h"

namespace tolvanek {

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

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : options_(std::move(options)) {
  if (options_.dumpDirectory) {
    std::filesystem::create_directories(*options_.dumpDirectory);
    removeEarlierDumps(*options_.dumpDirectory);
    table_.open(*options_.dumpDirectory / "snapshots.tsv", std::ios::trunc);
    if (!table_) throw std::runtime_error("cannot write " + options_.dumpDirectory->string());
    table_ << "snapshot\tscreen\trow\tcol\tbells\n" << std::flush;
    if (!table_) throw std::runtime_error("cannot write " + options_.dumpDirectory->string());
  }
}

void HeadlessPlatform::show(const ScreenModel& screen, WaitReason reason) {
  reason_ = reason;
  if (reason != WaitReason::entryKey) snapshot(screen);
}

Key HeadlessPlatform::nextKey() {
  try {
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

std::string reasonOf(int error) {
  return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

// Writes a whole file; throws std::runtime_error naming it when any part cannot be written.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path.string() + reasonOf(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int writeError = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    throw std::runtime_error("cannot write " + path.string() +
                             reasonOf(!written ? writeError : errno));
  }
}

}  // namespace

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
  if (options_.textOut) writeText(rows);
  if (options_.dumpDirectory) writeSnapshotFiles(screen, rows);
  bells_ = 0;
}

void HeadlessPlatform::writeText(const std::vector<std::string>& rows) {
  for (const std::string& row : rows) {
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
    written.push_back(base.string() + ".txt");
    writeFile(written.back(), text);
    if (screen.mode == DisplayMode::text) {
      written.push_back(base.string() + ".attr");
      writeFile(written.back(), attributeDump(screen));
    }
    written.push_back(base.string() + ".png");
    writePng(written.back(), renderScreen(screen));
    table_ << snapshots_ << '\t' << (screen.mode == DisplayMode::text ? "text" : "graphics") << '\t'
           << screen.cursorRow << '\t' << screen.cursorColumn << '\t' << bells_ << '\n'
           << std::flush;
    if (!table_) {
      throw std::runtime_error(
          "cannot write " + (*options_.dumpDirectory / "snapshots.tsv").string() + reasonOf(errno));
    }
  } catch (const std::runtime_error& error) {
    // Only whole snapshots stay: the files this one had begun are removed.
    for (const std::filesystem::path& path : written) {
      std::error_code ignored;
      if (!std::filesystem::is_directory(path, ignored)) std::filesystem::remove(path, ignored);
    }
    fail(error.what());
  }
}

void HeadlessPlatform::finish(const ScreenModel& screen, const ProgramEnd& end) {
  if (failed_) return;
  snapshot(screen);  // may fail in turn: the caller reports it
  if (table_.is_open()) {
    table_ << "exit\t" << end.status << '\n' << std::flush;
    if (!table_) fail("cannot write " + (*options_.dumpDirectory / "snapshots.tsv").string());
  }
}

}  // namespace tolvanek
