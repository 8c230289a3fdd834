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
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "console/screen_model.h"
#include "platform/headless/headless_platform.h"
#include "support/headless_run.h"
#include "support/png_reader.h"
#include "support/text_lines.h"

namespace tolvanek {
namespace {

using testing::linesOf;

namespace fs = std::filesystem;

using testing::readFile;

// UTF-8 characters in a line.
std::size_t charactersIn(const std::string& line) {
  std::size_t count = 0;
  for (char c : line) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.emplace(std::string("headless-") +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    folder = scratch->path();
  }
  void TearDown() override { scratch.reset(); }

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

  // Starts the program with its keys from a FIFO that this test writes (`writer`), dumping
  // into `dump`, standard error into the folder's `stderr`.
  pid_t startFromFifo(const fs::path& dump, int& writer) {
    const fs::path fifo = folder / "keys.fifo";
    fs::remove(fifo);
    if (::mkfifo(fifo.c_str(), 0600) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
      const int errors = ::open((folder / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(errors, STDERR_FILENO);
      ::execl(TOLVANEK_BINARY, TOLVANEK_BINARY, "--headless", "--keys", fifo.c_str(), "--dump",
              dump.c_str(), "--drive-c", TOLVANEK_BUILD_DRIVE_C, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    writer = ::open(fifo.c_str(), O_WRONLY);
    return child;
  }
  // Waits (up to ten seconds) until the dump's table has `lines` lines.
  static bool awaitTableLines(const fs::path& dump, std::size_t lines) {
    for (int waited = 0; waited < 200; ++waited) {
      if (linesOf(readFile(dump / "snapshots.tsv")).size() >= lines) return true;
      ::usleep(50'000);
    }
    return false;
  }
  static int exitStatusOf(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::optional<testing::ScratchFolder> scratch;
  fs::path folder;
};

// Every name in a folder with what it is: a file's size and a hash of its bytes, "/" for a
// folder, "-> target" for a link.
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  if (!fs::exists(folder)) return contents;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      contents[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      contents[name] = "/";
    } else {
      const std::string bytes = readFile(entry.path());
      contents[name] = std::to_string(bytes.size()) + " bytes #" +
                       std::to_string(std::hash<std::string>{}(bytes));
    }
  }
  return contents;
}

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
// snapshots left in the folder. The folder in the picture's way is made while the program
// waits at the first snapshot.
TEST_F(HeadlessTest, UnwritableSnapshotEndsTheRunAtOnce) {
  const fs::path dump = folder / "dump";
  int writer = -1;
  const pid_t child = startFromFifo(dump, writer);
  ASSERT_GE(writer, 0);
  EXPECT_TRUE(awaitTableLines(dump, 2));
  fs::create_directories(dump / "0002.png");  // a folder where a picture must go
  ASSERT_EQ(::write(writer, "\n5\n", 3), 3);
  ::close(writer);
  EXPECT_EQ(exitStatusOf(child), 1);
  EXPECT_EQ(linesOf(readFile(folder / "stderr")),
            (std::vector<std::string>{"tolvanek: cannot write " + (dump / "0002.png").string() +
                                      ": Is a directory"}));
  EXPECT_TRUE(fs::exists(dump / "0001.png"));
  EXPECT_FALSE(fs::exists(dump / "0002.txt"));
  EXPECT_FALSE(fs::exists(dump / "0002.attr"));
  EXPECT_FALSE(fs::exists(dump / "0003.txt"));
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
    const fs::path dump = folder / (malformed ? "dump-malformed" : "dump");
    int writer = -1;
    const pid_t child = startFromFifo(dump, writer);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "\n", 1), 1);  // past the title screen to the menu
    EXPECT_TRUE(awaitTableLines(dump, 3)) << "the menu did not come up while the FIFO stayed open";
    const std::string rest = malformed ? "<Bogus>" : "5\n";
    ASSERT_EQ(::write(writer, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    ::close(writer);
    EXPECT_EQ(exitStatusOf(child), malformed ? 2 : 0);
    if (malformed) {
      EXPECT_NE(readFile(folder / "stderr").find("Bogus"), std::string::npos);
    }
  }
}

TEST_F(HeadlessTest, MalformedKeyNameIsAUsageErrorBeforeTheProgramStarts) {
  EXPECT_EQ(runKeys("\n<Bogus>\n"), 2);
  EXPECT_FALSE(fs::exists(folder / "dump" / "snapshots.tsv"));
  EXPECT_NE(readFile(folder / "stderr").find("Bogus"), std::string::npos);
}

// What a dump folder may hold. A folder that is a dump's (nothing but a dump's names, or a
// snapshots.tsv that a dump wrote) loses its earlier snapshots and keeps whatever else it holds;
// any other folder is refused before anything runs, and keeps every file.
TEST_F(HeadlessTest, DumpFolderLosesOnlyAnEarlierDumpsSnapshots) {
  using Setup = std::function<void(const fs::path&)>;
  const auto write = [](const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  };
  // An earlier, longer run: five snapshots and its exit row.
  const auto earlierDump = [this](const fs::path& dump) {
    std::ofstream(folder / "long-keys") << "\n7\n\n5\n";
    ASSERT_EQ(
        run("--headless --keys " + (folder / "long-keys").string() + " --dump " + dump.string()),
        0);
  };
  struct Case {
    const char* name;
    Setup setup;
    int status;
    std::vector<std::string> kept;  // beside this run's files (status 0)
    std::string error;              // the refusal's line after "tolvanek: " (status 2)
  };
  const std::string dumpName = (folder / "dump").string();
  const std::vector<Case> cases = {
      {"a new folder", [](const fs::path& dump) { fs::remove(dump); }, 0, {}, ""},
      {"an empty folder", [](const fs::path&) {}, 0, {}, ""},
      {"an earlier dump", earlierDump, 0, {}, ""},
      {"an earlier dump beside the user's files",
       [&](const fs::path& dump) {
         earlierDump(dump);
         for (const char* name : {"notes.txt", "123.txt", "0001", "0004-old.txt.bak", "2024.pdf",
                                  "00001.png", "0003.txt.orig"}) {
           write(dump / name, "mine");
         }
         fs::create_directory(dump / "0009.d");
       },
       0,
       {"notes.txt", "123.txt", "0001", "0004-old.txt.bak", "2024.pdf", "00001.png",
        "0003.txt.orig", "0009.d"},
       ""},
      {"an earlier dump killed while writing its table",
       [&](const fs::path& dump) {
         earlierDump(dump);
         const std::vector<std::string> rows = linesOf(readFile(dump / "snapshots.tsv"));
         std::string cut;
         for (std::size_t i = 0; i + 2 < rows.size(); ++i) cut += rows[i] + '\n';
         write(dump / "snapshots.tsv", cut + "5\tte");  // snapshot 5's files, half its row
       },
       0,
       {},
       ""},
      {"a dump's names alone",
       [&](const fs::path& dump) {
         for (const char* name : {"0001.txt", "0002.png", "12345.attr"}) write(dump / name, "old");
       },
       0,
       {},
       ""},
      {"the user's files with digits for names",
       [&](const fs::path& dump) {
         for (const char* name : {"2024.pdf", "1999.jpg", "12345.tar.gz"})
           write(dump / name, "mine");
       },
       2,
       {},
       "--dump " + dumpName + " holds 12345.tar.gz, which no dump wrote: name a new or " +
           "empty folder, or an earlier dump's"},
      {"a dump's names beside a user's file and no table",
       [&](const fs::path& dump) {
         write(dump / "0001.txt", "mine");
         write(dump / "photo.jpg", "mine");
       },
       2,
       {},
       "--dump " + dumpName + " holds photo.jpg, which no dump wrote: name a new or " +
           "empty folder, or an earlier dump's"},
      {"a folder named 0001.txt",
       [](const fs::path& dump) { fs::create_directory(dump / "0001.txt"); },
       2,
       {},
       "cannot write " + dumpName + "/0001.txt: Is a directory"},
      {"a folder named snapshots.tsv",
       [&](const fs::path& dump) {
         earlierDump(dump);
         fs::remove(dump / "snapshots.tsv");
         fs::create_directory(dump / "snapshots.tsv");
       },
       2,
       {},
       "cannot write " + dumpName + "/snapshots.tsv: Is a directory"},
      {"a link named 0002.txt beside an earlier dump",
       [&](const fs::path& dump) {
         earlierDump(dump);
         fs::remove(dump / "0002.txt");
         write(folder / "target", "mine");
         fs::create_symlink(folder / "target", dump / "0002.txt");
       },
       2,
       {},
       "--dump " + dumpName +
           " holds 0002.txt, which no dump wrote (it is not a plain "
           "file)"},
      {"a snapshots.tsv that no dump wrote",
       [&](const fs::path& dump) {
         write(dump / "snapshots.tsv", "snapshot\tscreen\trow\tcol\tbells\n1\tmy notes\n");
         write(dump / "0001.txt", "mine");
       },
       2,
       {},
       "--dump " + dumpName + " holds a snapshots.tsv that no dump wrote"},
      {"an earlier dump beside a snapshot its table does not list",
       [&](const fs::path& dump) {
         earlierDump(dump);
         write(dump / "0009.png", "mine");
       },
       2,
       {},
       "--dump " + dumpName + " holds 0009.png, which its snapshots.tsv does not list"},
  };
  const std::vector<std::string> thisRun = {"0001.attr", "0001.png",     "0001.txt",  "0002.attr",
                                            "0002.png",  "0002.txt",     "0003.attr", "0003.png",
                                            "0003.txt",  "snapshots.tsv"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dump = folder / "dump";
    fs::remove_all(dump);
    fs::create_directories(dump);
    c.setup(dump);
    const std::map<std::string, std::string> before = contentsOf(dump);
    std::ofstream(folder / "keys") << "\n5\n";
    EXPECT_EQ(run("--headless --keys " + (folder / "keys").string() + " --dump " + dumpName),
              c.status);
    const std::map<std::string, std::string> after = contentsOf(dump);
    if (c.status != 0) {
      EXPECT_EQ(after, before) << "a refused folder is left as it was";
      EXPECT_EQ(linesOf(readFile(folder / "stderr")),
                (std::vector<std::string>{"tolvanek: " + c.error}));
      continue;
    }
    std::vector<std::string> names = thisRun;
    names.insert(names.end(), c.kept.begin(), c.kept.end());
    std::sort(names.begin(), names.end());
    std::vector<std::string> got;
    for (const auto& [name, content] : after) got.push_back(name);
    EXPECT_EQ(got, names);
    for (const std::string& name : c.kept) EXPECT_EQ(after.at(name), before.at(name)) << name;
    EXPECT_EQ(linesOf(dumped("snapshots.tsv")).size(), 5u);  // this run's three and its exit
  }
}

// Two runs into one folder: the second is refused while the first waits for its keys, and the
// first finishes whole. The lock goes with the first run and leaves no file behind.
TEST_F(HeadlessTest, SecondRunIntoTheSameFolderIsRefused) {
  const fs::path dump = folder / "dump";
  int writer = -1;
  const pid_t first = startFromFifo(dump, writer);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "\n", 1), 1);  // on to the menu, where it waits
  ASSERT_TRUE(awaitTableLines(dump, 3));
  const std::map<std::string, std::string> held = contentsOf(dump);

  std::ofstream(folder / "keys") << "\n7\n\n5\n";
  const std::string second =
      "--headless --keys " + (folder / "keys").string() + " --dump " + dump.string();
  EXPECT_EQ(run(second), 2);
  EXPECT_EQ(linesOf(readFile(folder / "stderr")),
            (std::vector<std::string>{"tolvanek: --dump " + dump.string() +
                                      ": another run is writing into it (one run per folder)"}));
  EXPECT_EQ(contentsOf(dump), held);

  ASSERT_EQ(::write(writer, "5\n", 2), 2);
  ::close(writer);
  EXPECT_EQ(exitStatusOf(first), 0);
  const std::vector<std::string> table = linesOf(dumped("snapshots.tsv"));
  EXPECT_EQ(table,
            (std::vector<std::string>{"snapshot\tscreen\trow\tcol\tbells", "1\ttext\t25\t55\t0",
                                      "2\ttext\t19\t48\t0", "3\ttext\t1\t1\t0", "exit\t0"}));
  EXPECT_EQ(contentsOf(dump).size(), 10u);  // three snapshots of three files, and the table

  EXPECT_EQ(run(second), 0) << "the folder is free once the first run is over";
  EXPECT_EQ(linesOf(dumped("snapshots.tsv")).size(), 7u);
}

// A dump that cannot be written names the file and the reason: a read-only file system, made
// for the program alone in a mount namespace of its own.
TEST_F(HeadlessTest, ReadOnlyDumpFolderNamesTheReason) {
  if (std::system("unshare -rm true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no mount namespaces here (unshare -rm)";
  }
  const fs::path dump = folder / "dump";
  std::ofstream(folder / "keys") << "\n5\n";
  struct Case {
    const char* name;
    bool earlierDump;
    std::string error;  // the line's start, before the reason
  };
  for (const Case& c : {Case{"empty", false, "cannot write " + (dump / "snapshots.tsv").string()},
                        Case{"an earlier dump", true, "cannot remove " + dump.string() + "/"}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dump);
    fs::create_directories(dump);
    if (c.earlierDump) {
      ASSERT_EQ(runKeys("\n5\n"), 0);
    }
    const std::map<std::string, std::string> before = contentsOf(dump);
    // $0 the program, $1 the dump folder (mounted read-only on itself), $2 the keys.
    const std::string command =
        "unshare -rm sh -c 'mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && "
        "exec \"$0\" --headless --keys \"$2\" --dump \"$1\"' " +
        std::string(TOLVANEK_BINARY) + " " + dump.string() + " " + (folder / "keys").string() +
        " </dev/null >/dev/null 2>" + (folder / "stderr").string();
    const int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    const std::vector<std::string> errors = linesOf(readFile(folder / "stderr"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("tolvanek: " + c.error, 0), 0u) << errors[0];
    EXPECT_TRUE(errors[0].ends_with(": Read-only file system")) << errors[0];
    EXPECT_EQ(contentsOf(dump), before);
  }
}

// The bell count is wide enough for any run, through to its column of snapshots.tsv.
TEST(HeadlessTable, SnapshotRowHoldsAnyBellCount) {
  ScreenModel screen;
  screen.cursorRow = 7;
  screen.cursorColumn = 12;
  EXPECT_EQ(snapshotRow(3, screen, 5'000'000'000), "3\ttext\t7\t12\t5000000000\n");
  screen.mode = DisplayMode::graphics;
  EXPECT_EQ(snapshotRow(10000, screen, UINT64_MAX),
            "10000\tgraphics\t7\t12\t18446744073709551615\n");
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
