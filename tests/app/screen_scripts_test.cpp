// Screen scripts: every folder under tests/data/screens holds a key script (`keys`) and the
// dumps the headless program must write for it (`expected/`: snapshots.tsv and the .txt and
// .attr of every snapshot). The real program is run on the script and every file compared.
//
// To add a script, make the folder with its `keys` file and run
//   tools/record_screens.sh NAME
// then read every expected file once before committing it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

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

class ScreenScript : public ::testing::TestWithParam<std::string> {};

TEST_P(ScreenScript, WritesTheExpectedDumps) {
  const fs::path folder = kScreens / GetParam();
  const fs::path out = testing::freshTempFolder("screens-" + GetParam()) / "dump";
  ASSERT_GE(testing::runHeadless(folder / "keys", out), 0);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder / "expected")) {
    const fs::path name = entry.path().filename();
    ++files;
    const std::string want = readFile(entry.path());
    const std::string got = readFile(out / name);
    EXPECT_EQ(want, got) << name << ": " << firstDifference(want, got);
  }
  EXPECT_GT(files, 0);
  // No more snapshots than expected.
  EXPECT_EQ(readFile(folder / "expected" / "snapshots.tsv"), readFile(out / "snapshots.tsv"));
  fs::remove_all(out.parent_path());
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
