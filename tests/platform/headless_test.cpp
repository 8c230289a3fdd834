// The headless front end as scripts use it: the real program, key files in, dumps out.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/headless_run.h"
#include "support/png_reader.h"

namespace tolvanek {
namespace {

namespace fs = std::filesystem;

using testing::readFile;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// UTF-8 characters in a line.
std::size_t charactersIn(const std::string& line) {
  std::size_t count = 0;
  for (char c : line) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testing::freshTempFolder(
        std::string("headless-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove_all(folder); }

  // Runs the program with `arguments` (after the shell commands of `before`); standard output
  // and error go to files in the folder.
  int run(const std::string& arguments, const std::string& input = "",
          const std::string& before = "") {
    std::ofstream(folder / "stdin") << input;
    const std::string command = before + "exec " + TOLVANEK_BINARY + " " + arguments + " <" +
                                (folder / "stdin").string() + " >" + (folder / "stdout").string() +
                                " 2>" + (folder / "stderr").string();
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int runKeys(const std::string& keys) {
    std::ofstream(folder / "keys") << keys;
    return run("--headless --keys " + (folder / "keys").string() + " --dump " +
               (folder / "dump").string());
  }
  std::string dumped(const std::string& name) { return readFile(folder / "dump" / name); }

  fs::path folder;
};

TEST_F(HeadlessTest, SnapshotsAtEveryEntryAndAtTheEnd) {
  EXPECT_EQ(runKeys("\n7\n\n5\n"), 0);
  EXPECT_EQ(linesOf(dumped("snapshots.tsv")), (std::vector<std::string>{
                                                  "snapshot\tscreen\trow\tcol\tbells",
                                                  "1\ttext\t25\t55\t0",
                                                  "2\ttext\t19\t48\t0",
                                                  "3\ttext\t13\t59\t1",
                                                  "4\ttext\t19\t48\t0",
                                                  "5\ttext\t1\t1\t0",
                                                  "exit\t0",
                                              }));
  const std::vector<std::string> rows = linesOf(dumped("0002.txt"));
  ASSERT_EQ(rows.size(), 25u);
  for (const std::string& row : rows) EXPECT_EQ(charactersIn(row), 80u);
  EXPECT_EQ(rows[0].substr(32, 15), "ZEMO - TOLVANEK");
  EXPECT_EQ(rows[4].substr(19, 3), "\xE2\x95\x94");  // the frame's corner, code 201, as UTF-8
  const std::vector<std::string> attributes = linesOf(dumped("0002.attr"));
  ASSERT_EQ(attributes.size(), 25u);
  EXPECT_EQ(attributes[0].substr(0, 2), "1f");
  EXPECT_EQ(attributes[1].substr(0, 2), "30");
  for (const std::string& line : attributes) EXPECT_EQ(line.size(), 160u);
  int width = 0, height = 0;
  testing::readPngRgb(folder / "dump" / "0002.png", width, height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 400);
}

TEST_F(HeadlessTest, KeysRunningOutEndWithStatusThree) {
  EXPECT_EQ(runKeys("\n"), 3);
  const std::vector<std::string> table = linesOf(dumped("snapshots.tsv"));
  ASSERT_EQ(table.size(), 5u);
  EXPECT_EQ(table[3], "3\ttext\t19\t48\t0");  // the last snapshot: the menu, still waiting
  EXPECT_EQ(table[4], "exit\t3");
  EXPECT_EQ(linesOf(readFile(folder / "stderr")).size(), 1u);
}

TEST_F(HeadlessTest, ErrorStopWithTheKeysRunOutEndsWithItsOwnStatus) {
  const fs::path noTables = folder / "no-tables";
  fs::create_directories(noTables);
  std::ofstream(folder / "keys")
      << "\n1\n1000\n5\n";  // the table folder is missing: Path not found
  EXPECT_EQ(run("--headless --keys " + (folder / "keys").string() + " --dump " +
                (folder / "dump").string() + " --drive-c " + noTables.string()),
            255);
  EXPECT_EQ(linesOf(dumped("snapshots.tsv")).back(), "exit\t255");
  EXPECT_NE(dumped("0005.txt").find("Path not found"), std::string::npos);
  const std::vector<std::string> errors = linesOf(readFile(folder / "stderr"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("tolvanek: error 76: Path not found", 0), 0u) << errors[0];
}

// A dump that cannot be written ends the run at once: one line, status 1, and only whole
// snapshots left in the folder.
TEST_F(HeadlessTest, UnwritableSnapshotEndsTheRunAtOnce) {
  fs::create_directories(folder / "dump" / "0002.png");  // a folder where a picture must go
  EXPECT_EQ(runKeys("\n5\n"), 1);
  const std::vector<std::string> errors = linesOf(readFile(folder / "stderr"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("tolvanek: cannot write ", 0), 0u) << errors[0];
  EXPECT_NE(errors[0].find("0002.png"), std::string::npos) << errors[0];
  EXPECT_TRUE(fs::exists(folder / "dump" / "0001.png"));
  EXPECT_FALSE(fs::exists(folder / "dump" / "0002.txt"));
  EXPECT_FALSE(fs::exists(folder / "dump" / "0002.attr"));
  EXPECT_FALSE(fs::exists(folder / "dump" / "0003.txt"));
  EXPECT_EQ(linesOf(dumped("snapshots.tsv")).size(), 2u);  // the heading and snapshot 1
}

TEST_F(HeadlessTest, FullDiskLeavesNoPartFilesBehind) {
  // Files may grow to 512 bytes only, as on a disk that fills up: the first text fails.
  std::ofstream(folder / "keys") << "\n5\n";
  EXPECT_EQ(run("--headless --keys " + (folder / "keys").string() + " --dump " +
                    (folder / "dump").string(),
                "", "trap '' XFSZ; ulimit -f 1; "),
            1);
  const std::vector<std::string> errors = linesOf(readFile(folder / "stderr"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("0001.txt"), std::string::npos) << errors[0];
  for (const auto& entry : fs::directory_iterator(folder / "dump")) {
    EXPECT_EQ(entry.path().filename(), "snapshots.tsv");
  }
}

// A disk that fills up inside a picture: libpng's own report stays off standard error, which
// holds the one line. A 12 KiB file system of a private mount namespace takes the list, the
// first text and its attributes, a page each, and no page of the picture.
TEST_F(HeadlessTest, DiskFullInAPictureGivesOneLine) {
  if (std::system("unshare -rm true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no private mount namespace";
  }
  fs::create_directory(folder / "disk");
  std::ofstream(folder / "keys") << "\n5\n";
  const fs::path dump = folder / "disk" / "dump";
  const std::string command = "unshare -rm sh -c 'mount -t tmpfs -o size=12k tmpfs " +
                              (folder / "disk").string() + " && " + TOLVANEK_BINARY +
                              " --headless --keys " + (folder / "keys").string() + " --dump " +
                              dump.string() + " 2>" + (folder / "stderr").string() + "; echo $? >" +
                              (folder / "status").string() + "; ls " + dump.string() + " >" +
                              (folder / "left").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(readFile(folder / "status"), "1\n");
  EXPECT_EQ(linesOf(readFile(folder / "stderr")),
            (std::vector<std::string>{"tolvanek: cannot write " + (dump / "0001.png").string() +
                                      ": No space left on device"}));
  EXPECT_EQ(readFile(folder / "left"), "snapshots.tsv\n");
}

TEST_F(HeadlessTest, UnwritableStandardOutputEndsTheRun) {
  std::ofstream(folder / "stdin") << "\n5\n";
  const std::string command = std::string(TOLVANEK_BINARY) + " <" + (folder / "stdin").string() +
                              " >/dev/full 2>" + (folder / "stderr").string();
  const int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
  EXPECT_EQ(linesOf(readFile(folder / "stderr")).size(), 1u);
}

TEST_F(HeadlessTest, KeyFileThatIsAFolderIsAUsageError) {
  EXPECT_EQ(run("--headless --keys " + folder.string()), 2);
  EXPECT_EQ(
      linesOf(readFile(folder / "stderr")),
      (std::vector<std::string>{"tolvanek: the key file " + folder.string() + " is a folder"}));
}

// Keys from a FIFO drive the program as they are written: the menu is shown while the writer
// still holds the FIFO open, and a malformed name found later is still a usage error.
TEST_F(HeadlessTest, FifoDrivesTheProgramAsItIsWritten) {
  for (const bool malformed : {false, true}) {
    SCOPED_TRACE(malformed ? "malformed later" : "well formed");
    const fs::path fifo = folder / "keys.fifo";
    const fs::path dump = folder / (malformed ? "dump-malformed" : "dump");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      const int errors = ::open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(errors, STDERR_FILENO);
      ::execl(TOLVANEK_BINARY, TOLVANEK_BINARY, "--headless", "--keys", fifo.c_str(), "--dump",
              dump.c_str(), "--drive-c", TOLVANEK_BUILD_DRIVE_C, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "\n", 1), 1);  // past the title screen to the menu
    bool menuShown = false;
    for (int waited = 0; waited < 200 && !menuShown; ++waited) {
      ::usleep(50'000);
      menuShown = linesOf(readFile(dump / "snapshots.tsv")).size() >= 3;
    }
    EXPECT_TRUE(menuShown) << "the menu did not come up while the FIFO stayed open";
    const std::string rest = malformed ? "<Bogus>" : "5\n";
    ASSERT_EQ(::write(writer, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    ::close(writer);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, malformed ? 2 : 0);
    if (malformed) {
      EXPECT_NE(readFile(folder / "stderr").find("Bogus"), std::string::npos);
    }
    fs::remove(fifo);
  }
}

TEST_F(HeadlessTest, MalformedKeyNameIsAUsageErrorBeforeTheProgramStarts) {
  EXPECT_EQ(runKeys("\n<Bogus>\n"), 2);
  EXPECT_FALSE(fs::exists(folder / "dump" / "snapshots.tsv"));
  EXPECT_NE(readFile(folder / "stderr").find("Bogus"), std::string::npos);
}

// A folder that holds an earlier, longer run's dumps shows this run alone afterwards; what
// else the folder holds stays.
TEST_F(HeadlessTest, DumpingAgainRemovesTheEarlierRunsSnapshotsOnly) {
  ASSERT_EQ(runKeys("\n7\n\n5\n"), 0);
  ASSERT_TRUE(fs::exists(folder / "dump" / "0005.png"));
  const std::vector<std::string> kept = {"notes.txt", "123.txt", "0001", "0004-old.txt.bak"};
  for (const std::string& name : kept) std::ofstream(folder / "dump" / name) << "mine";
  fs::create_directory(folder / "dump" / "0009.d");
  std::ofstream(folder / "dump" / "12345.png") << "an earlier run's";

  ASSERT_EQ(runKeys("\n5\n"), 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder / "dump")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"0001", "0001.attr", "0001.png", "0001.txt",
                                             "0002.attr", "0002.png", "0002.txt", "0003.attr",
                                             "0003.png", "0003.txt", "0004-old.txt.bak", "0009.d",
                                             "123.txt", "notes.txt", "snapshots.tsv"}));
  EXPECT_EQ(linesOf(dumped("snapshots.tsv")).size(), 5u);
}

// An error stop writes its screen as usual, and one line on standard error naming the error
// and the table, both when piped and with a key file.
TEST_F(HeadlessTest, ErrorStopNamesTheTableOnStandardError) {
  const std::string keys = "\n1\n1000\n5\nq";  // q answers the key wait of the key file's run
  const std::string wanted =
      "tolvanek: error 76: Path not found: C:\\TOLVANEK\\5RESARY.DAT "
      "(/nonexistent/drive/TOLVANEK/5RESARY.DAT)\n";
  for (const bool piped : {true, false}) {
    std::ofstream(folder / "keys") << keys;
    const std::string arguments = piped ? "" : "--headless --keys " + (folder / "keys").string();
    EXPECT_EQ(run(arguments + " --drive-c /nonexistent/drive", keys), 255);
    EXPECT_EQ(readFile(folder / "stderr"), wanted) << (piped ? "piped" : "key file");
    if (piped) {
      EXPECT_NE(readFile(folder / "stdout").find("Path not found in module TOLVANEK at address "),
                std::string::npos);
    }
  }
}

TEST_F(HeadlessTest, UnmappableCharactersRingAndAreDropped) {
  EXPECT_EQ(runKeys("\n\xE4\xB8\xAD"
                    "5\n"),
            0);
  EXPECT_EQ(linesOf(dumped("snapshots.tsv")).at(3), "3\ttext\t1\t1\t1");
}

TEST_F(HeadlessTest, KeysFromStandardInputWithTheDashFile) {
  EXPECT_EQ(run("--headless --keys - --dump " + (folder / "dump").string(), "\n5\n"), 0);
  EXPECT_EQ(linesOf(dumped("snapshots.tsv")).back(), "exit\t0");
}

TEST_F(HeadlessTest, RedirectedRunPrintsEachSnapshotsText) {
  EXPECT_EQ(run("", "\n5\n"), 0);
  const std::vector<std::string> lines = linesOf(readFile(folder / "stdout"));
  ASSERT_EQ(lines.size(), 3u * 26u);  // three snapshots of 25 rows and an empty line
  EXPECT_EQ(lines[0], std::string(38, ' ') + "ZEMO");  // trailing blanks removed
  EXPECT_EQ(lines[25], "");
  EXPECT_EQ(lines[26], std::string(32, ' ') + "ZEMO - TOLVANEK");
}

TEST_F(HeadlessTest, HelpAndVersion) {
  EXPECT_EQ(run("--help"), 0);
  EXPECT_NE(readFile(folder / "stdout").find("--drive-c"), std::string::npos);
  EXPECT_EQ(run("--version"), 0);
  EXPECT_EQ(readFile(folder / "stdout").rfind("tolvanek ", 0), 0u);
  EXPECT_EQ(run("--no-such-option"), 2);
  EXPECT_EQ(run("--headless"), 2);  // --keys is needed
}

}  // namespace
}  // namespace tolvanek
