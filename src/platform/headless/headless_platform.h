// The headless front end: keys from a script, screens to files. Tests and scripts use it.
// A snapshot that cannot be written ends the run at once with status 1 and one line on
// standard error; the snapshots before it stay whole, and nothing of the failing one is left.
// A dump folder that is in use, or holds what no dump wrote, is refused before the program
// starts (status 2), with nothing in it removed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/platform.h"
#include "platform/headless/dump_folder.h"
#include "platform/key_names.h"

namespace tolvanek {

struct HeadlessOptions {
  // The key presses, read one by one as the program asks for them.
  KeyScriptReader keys{[](char*, std::size_t) { return std::size_t{0}; }};
  // Snapshot files go here: NNNN.txt, NNNN.attr, NNNN.png and snapshots.tsv.
  std::optional<std::filesystem::path> dumpDirectory;
  // Each snapshot's text also goes to this stream (rows without trailing blanks, then an
  // empty line); null for none.
  std::FILE* textOut = nullptr;
  // Counts as redirected for the error stop: no prompt and no key wait.
  bool redirected = false;
};

class HeadlessPlatform final : public Platform {
 public:
  // Throws ProgramEnd (status 2 and its line) when the dump folder refuses the run, and
  // std::runtime_error naming the file and the reason when it cannot be written.
  explicit HeadlessPlatform(HeadlessOptions options);
  ~HeadlessPlatform() override;
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  void show(const ScreenModel& screen, WaitReason reason) override;
  Key nextKey() override;
  void ring() override { ++bells_; }
  bool redirected() const override { return options_.redirected; }
  void finish(const ScreenModel& screen, const ProgramEnd& end) override;

 private:
  void snapshot(const ScreenModel& screen);
  void writeSnapshotFiles(const ScreenModel& screen, const std::vector<std::string>& rows);
  void writeText(const std::vector<std::string>& rows);
  void writeTableLine(const std::string& line);
  [[noreturn]] void fail(const std::string& line);

  HeadlessOptions options_;
  WaitReason reason_ = WaitReason::entryStart;  // of the latest wait
  bool failed_ = false;                         // a snapshot could not be written: no more
  int snapshots_ = 0;
  std::uint64_t bells_ = 0;         // since the latest snapshot
  std::optional<DumpFolder> dump_;  // held, and so locked, for the whole run
  int table_ = -1;                  // its snapshots.tsv, closed before the lock goes
  off_t tableSize_ = 0;             // of the whole lines written
};

// Snapshot `number`'s line of snapshots.tsv, with its line feed.
std::string snapshotRow(int number, const ScreenModel& screen, std::uint64_t bells);

// The rows of the shown screen as UTF-8, each exactly 80 characters.
std::vector<std::string> screenRows(const ScreenModel& screen);
// One line per row of 80 attribute bytes, two lowercase hex digits each (text screen).
std::string attributeDump(const ScreenModel& screen);

}  // namespace tolvanek
