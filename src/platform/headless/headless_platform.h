// The headless front end: keys from a script, screens to files. Tests and scripts use it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "console/platform.h"
#include "platform/key_names.h"

namespace tolvanek {

struct HeadlessOptions {
  std::vector<ScriptedKey> keys;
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
  explicit HeadlessPlatform(HeadlessOptions options);

  void show(const ScreenModel& screen, WaitReason reason) override;
  Key nextKey() override;
  void ring() override { ++bells_; }
  bool redirected() const override { return options_.redirected; }
  void finish(const ScreenModel& screen, const ProgramEnd& end) override;

 private:
  void snapshot(const ScreenModel& screen);

  HeadlessOptions options_;
  std::size_t nextKey_ = 0;
  int snapshots_ = 0;
  int bells_ = 0;
  std::ofstream table_;
};

// The rows of the shown screen as UTF-8, each exactly 80 characters.
std::vector<std::string> screenRows(const ScreenModel& screen);
// One line per row of 80 attribute bytes, two lowercase hex digits each (text screen).
std::string attributeDump(const ScreenModel& screen);

}  // namespace tolvanek
