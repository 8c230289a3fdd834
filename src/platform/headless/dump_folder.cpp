#include "platform/headless/dump_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "console/printable_text.h"

namespace tolvanek {
namespace {

constexpr std::string_view kTableName = "snapshots.tsv";
// Longer than any row a dump writes (a 20-digit count in every number field).
constexpr std::size_t kLongestRow = 120;

bool allDigits(std::string_view text) {
  return !text.empty() && text.size() <= 20 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// Whether `line` is the row of snapshot `number` as a dump writes it.
bool isSnapshotRow(std::string_view line, std::uint64_t number) {
  const std::vector<std::string_view> fields = fieldsOf(line);
  return fields.size() == 5 && fields[0] == std::to_string(number) &&
         (fields[1] == "text" || fields[1] == "graphics") && allDigits(fields[2]) &&
         allDigits(fields[3]) && allDigits(fields[4]);
}

bool isExitRow(std::string_view line) {
  const std::vector<std::string_view> fields = fieldsOf(line);
  if (fields.size() != 2 || fields[0] != "exit") return false;
  std::string_view status = fields[1];
  if (!status.empty() && status.front() == '-') status.remove_prefix(1);
  return allDigits(status);
}

// What a killed run may have left of the row it was writing.
bool couldBeCutRow(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '\t' || c == '-';
  });
}

// Reads the table's lines and says whether they have a dump's shape, counting the rows.
class TableCheck {
 public:
  // Takes the next full line; false once the table cannot be a dump's.
  bool line(std::string_view text) {
    if (!headed_) {
      headed_ = text == kSnapshotTableHeading;
      return headed_;
    }
    if (exited_) return false;  // nothing follows the exit row
    if (isSnapshotRow(text, rows_ + 1)) {
      ++rows_;
      return true;
    }
    exited_ = isExitRow(text);
    return exited_;
  }
  // The rows, given what followed the last line feed.
  std::optional<std::uint64_t> end(std::string_view rest) const {
    if (!headed_ || (!rest.empty() && (exited_ || !couldBeCutRow(rest)))) return std::nullopt;
    return rows_;
  }

 private:
  bool headed_ = false;
  bool exited_ = false;
  std::uint64_t rows_ = 0;
};

std::string reasonOf(int error) {
  return std::string(": ") + std::strerror(error);
}

}  // namespace

std::string makeDumpFolder(const std::filesystem::path& folder) {
  const std::string name = "--dump " + folder.string();
  std::error_code error;
  const auto status = std::filesystem::status(folder, error);
  if (std::filesystem::is_directory(status)) return "";
  if (std::filesystem::exists(status)) return name + ": not a folder";
  std::filesystem::create_directories(folder, error);
  if (error) return name + ": cannot make the folder (" + error.message() + ")";
  return "";
}

std::uint64_t snapshotNumberOf(const std::string& name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return 0;
  const std::string_view digits = std::string_view(name).substr(0, dot);
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  if (extension != "txt" && extension != "attr" && extension != "png") return 0;
  // Four digits at least, and no leading zero beyond them (as "%04d" writes a number).
  if (digits.size() < 4 || digits.size() > 19 || !allDigits(digits)) return 0;
  if (digits.size() > 4 && digits.front() == '0') return 0;
  std::uint64_t number = 0;
  for (const char c : digits) number = number * 10 + static_cast<std::uint64_t>(c - '0');
  return number;
}

std::optional<std::uint64_t> dumpTableRows(const std::filesystem::path& table) {
  const int descriptor = ::open(table.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  struct stat status {};
  TableCheck check;
  std::string pending;  // the line read so far
  std::optional<std::uint64_t> rows;
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    char buffer[1 << 16];
    bool shaped = true;
    for (;;) {
      const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        if (count == 0 && shaped) rows = check.end(pending);
        break;
      }
      for (std::string_view rest(buffer, static_cast<std::size_t>(count)); shaped;) {
        const std::size_t feed = rest.find('\n');
        pending += rest.substr(0, feed);
        shaped = pending.size() <= kLongestRow;
        if (!shaped || feed == std::string_view::npos) break;
        shaped = check.line(pending);
        pending.clear();
        rest.remove_prefix(feed + 1);
      }
      if (!shaped) break;
    }
  }
  ::close(descriptor);
  return rows;
}

DumpFolder::DumpFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
  descriptor_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor_ < 0)
    throw std::runtime_error("cannot read " + folder_.string() + reasonOf(errno));
  try {
    if (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      throw DumpFolderRefused("--dump " + folder_.string() +
                              ": another run is writing into it (one run per folder)");
    }
    // On a file system without locks the run goes on unlocked.
    refuseOrClear();
  } catch (...) {
    ::close(descriptor_);
    throw;
  }
}

DumpFolder::~DumpFolder() {
  ::close(descriptor_);
}

void DumpFolder::refuseOrClear() {
  const std::string where = "--dump " + folder_.string();
  std::vector<std::string> earlier;  // snapshot files, each of the form a dump writes
  std::uint64_t highest = 0;
  std::string highestName;
  std::vector<std::string> others;    // anything else
  std::vector<std::string> blocking;  // a dump's name on what is not a plain file
  bool table = false;
  try {
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      const std::filesystem::file_status status = entry.symlink_status();
      const bool plain = std::filesystem::is_regular_file(status);
      const std::uint64_t number = snapshotNumberOf(name);
      if (name == kTableName || number != 0) {
        if (!plain) {
          blocking.push_back(name);
        } else if (number == 0) {
          table = true;
        } else {
          earlier.push_back(name);
          if (number > highest) highest = number, highestName = name;
        }
      } else {
        others.push_back(name);
      }
    }
  } catch (const std::filesystem::filesystem_error& error) {
    throw std::runtime_error("cannot read " + folder_.string() + reasonOf(error.code().value()));
  }
  if (!blocking.empty()) {
    const std::string& name = *std::min_element(blocking.begin(), blocking.end());
    std::error_code ignored;
    if (std::filesystem::is_directory(folder_ / name, ignored)) {
      throw DumpFolderRefused("cannot write " + (folder_ / printableText(name)).string() +
                              reasonOf(EISDIR));
    }
    throw DumpFolderRefused(where + " holds " + printableText(name) +
                            ", which no dump wrote (it is not a plain file)");
  }
  if (table) {
    // The table shows the folder is an earlier dump's: its snapshots go, all else stays. A run
    // writes a snapshot's files before its row, so one killed may leave a snapshot past the
    // rows.
    const std::optional<std::uint64_t> rows = dumpTableRows(folder_ / kTableName);
    if (!rows) {
      throw DumpFolderRefused(where + " holds a snapshots.tsv that no dump wrote");
    }
    if (highest > *rows + 1) {
      throw DumpFolderRefused(where + " holds " + printableText(highestName) +
                              ", which its snapshots.tsv does not list");
    }
  } else if (!others.empty()) {
    throw DumpFolderRefused(where + " holds " +
                            printableText(*std::min_element(others.begin(), others.end())) +
                            ", which no dump wrote: name a new or empty folder, or an earlier "
                            "dump's");
  }
  for (const std::string& name : earlier) {
    if (::unlinkat(descriptor_, name.c_str(), 0) != 0 && errno != ENOENT) {
      throw std::runtime_error("cannot remove " + (folder_ / printableText(name)).string() +
                               reasonOf(errno));
    }
  }
}

}  // namespace tolvanek
