// Screen scripts: every folder under tests/data/screens holds a key script (`keys`) and the
// dumps the headless program must write for it (`expected/`: snapshots.tsv and the .txt and
// .attr of every snapshot). The real program is run on the script and every file compared.
//
// A failure names the snapshot and the line of `keys` whose key led to it. Start a script
// with a comment line ("<# what it checks") and mark its steps the same way.
//
// To add a script, make the folder with its `keys` file and run
//   tools/record_screens.sh NAME
// then read every expected file once before committing it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/program_driver.h"
#include "platform/files/host_file_system.h"
#include "platform/key_names.h"
#include "support/headless_run.h"

namespace tolvanek {
namespace {

namespace fs = std::filesystem;

const fs::path kScreens = fs::path(TOLVANEK_TEST_DATA) / "screens";

using testing::readFile;

// The first line where two texts differ, for the failure message.
std::string firstDifference(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string lineA, lineB;
  for (int line = 1;; ++line) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) return "same lines";
    if (lineA != lineB || moreA != moreB) {
      return "line " + std::to_string(line) + ":\n  want |" + lineA + "|\n  got  |" + lineB + "|";
    }
  }
}

// Replays a script in this process and keeps, for every snapshot, the line of the key
// press it follows (0 before the first): the headless front end's waits, in its order.
class KeyLineRecorder final : public Platform {
 public:
  explicit KeyLineRecorder(const std::string& script)
      : reader_([script, at = std::size_t{0}](char* buffer, std::size_t size) mutable {
          const std::size_t count = std::min(size, script.size() - at);
          std::copy_n(script.data() + at, count, buffer);
          at += count;
          return count;
        }) {}

  void show(const ScreenModel&, WaitReason reason) override {
    reason_ = reason;
    if (reason != WaitReason::entryKey) lines.push_back(reader_.lineOfLastKey());
  }
  Key nextKey() override {
    while (const auto key = reader_.next()) {
      if (*key) return **key;
    }
    if (reason_ == WaitReason::errorKey) return namedKey(KeyType::enter);
    throw ProgramEnd{3, {}, {}};
  }
  void ring() override {}
  void finish(const ScreenModel&, const ProgramEnd&) override {
    lines.push_back(reader_.lineOfLastKey());
  }

  std::vector<int> lines;

 private:
  KeyScriptReader reader_;
  WaitReason reason_ = WaitReason::entryStart;
};

std::vector<int> keyLinesOfSnapshots(const fs::path& keys) {
  KeyLineRecorder recorder(readFile(keys));
  HostFileSystem files;
  Program program(recorder, files, TOLVANEK_BUILD_DRIVE_C);
  recorder.finish(program.console.screen(), program.run());
  return recorder.lines;
}

// "snapshot 4, after line 7 of keys: |1000|" for a dump file named NNNN.something.
std::string snapshotPlace(const fs::path& name, const fs::path& keys,
                          const std::vector<int>& lines) {
  const int snapshot = std::atoi(name.stem().string().c_str());
  if (snapshot < 1 || snapshot > static_cast<int>(lines.size())) return "";
  const int line = lines[static_cast<std::size_t>(snapshot - 1)];
  std::string text = "snapshot " + std::to_string(snapshot);
  if (line == 0) return text + ", before the first key";
  std::istringstream script(readFile(keys));
  std::string keyLine;
  for (int i = 0; i < line; ++i) std::getline(script, keyLine);
  return text + ", after line " + std::to_string(line) + " of keys: |" + keyLine + "|";
}

class ScreenScript : public ::testing::TestWithParam<std::string> {};

TEST_P(ScreenScript, WritesTheExpectedDumps) {
  const fs::path folder = kScreens / GetParam();
  const testing::ScratchFolder scratch("screens-" + GetParam());
  const fs::path out = scratch.path() / "dump";
  ASSERT_GE(testing::runHeadless(folder / "keys", out), 0);
  int files = 0;
  std::vector<int> lines;  // replayed only when a file differs
  for (const auto& entry : fs::directory_iterator(folder / "expected")) {
    const fs::path name = entry.path().filename();
    ++files;
    const std::string want = readFile(entry.path());
    const std::string got = readFile(out / name);
    if (want == got) continue;
    if (lines.empty()) lines = keyLinesOfSnapshots(folder / "keys");
    ADD_FAILURE() << name << " (" << snapshotPlace(name, folder / "keys", lines)
                  << "): " << firstDifference(want, got);
  }
  EXPECT_GT(files, 0);
  // No more snapshots than expected.
  EXPECT_EQ(readFile(folder / "expected" / "snapshots.tsv"), readFile(out / "snapshots.tsv"));
}

std::vector<std::string> scriptNames() {
  std::vector<std::string> names;
  if (!fs::is_directory(kScreens)) return names;
  for (const auto& entry : fs::directory_iterator(kScreens)) {
    if (fs::exists(entry.path() / "keys")) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenScript, ::testing::ValuesIn(scriptNames()),
                         testing::parameterName);

}  // namespace
}  // namespace tolvanek
