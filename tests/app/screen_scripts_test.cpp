// Screen scripts: every folder under tests/data/screens holds a key script (`keys`) and the
// dumps the headless program must write for it (`expected/`: snapshots.tsv and the .txt and
// .attr of every snapshot). The real program is run on the script and every file compared.
//
// To add a script, make the folder with its `keys` file and run
//   tools/record_screens.sh NAME
// then read every expected file once before committing it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tolvanek {
namespace {

namespace fs = std::filesystem;

const fs::path kScreens = fs::path(TOLVANEK_TEST_DATA) / "screens";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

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
  const fs::path out = fs::temp_directory_path() /
                       ("tolvanek-screens-" + std::to_string(::getpid()) + "-" + GetParam());
  fs::remove_all(out);
  const std::string command = std::string(TOLVANEK_BINARY) + " --headless --keys " +
                              (folder / "keys").string() + " --dump " + out.string() +
                              " --drive-c " + TOLVANEK_BUILD_DRIVE_C + " 2>/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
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
  fs::remove_all(out);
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
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name = param.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace tolvanek
