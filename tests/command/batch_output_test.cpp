// A batch run as a real process where its output fails: a full disk, a file size limit, a
// closed standard output, signals part-way, a runaway line. Whatever happens, the output holds
// whole rows only and the end says what happened.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <nlohmann/json.hpp>
#include <thread>

#include "command/command_run.h"
#include "support/text_lines.h"

namespace tolvanek {
namespace {

using testing::linesOf;

namespace fs = std::filesystem;
using testing::readFile;

const std::string kDesign =
    std::string(TOLVANEK_BINARY) + " design --drive-c '" + TOLVANEK_BUILD_DRIVE_C + "' ";

int exitStatus(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runShell(const std::string& command) {
  return exitStatus(std::system(command.c_str()));
}

// A batch of `count` designs, all different.
std::string batchOf(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "lowpass," + std::to_string(100 + i) + ",,5\n";
  return text;
}

// The CSV file ends with a whole row, every row has the header's columns, and there is one
// row for each line before `failedLine`.
void expectWholeRows(const std::string& csv, long failedLine) {
  ASSERT_FALSE(csv.empty());
  EXPECT_EQ(csv.back(), '\n');
  const std::vector<std::string> lines = linesOf(csv);
  const auto columns = std::count(lines[0].begin(), lines[0].end(), ',');
  for (const std::string& line : lines) {
    ASSERT_EQ(std::count(line.begin(), line.end(), ','), columns) << line;
  }
  EXPECT_EQ(static_cast<long>(lines.size()), failedLine) << "the header and the rows before";
}

// The line number in "tolvanek: design: cannot write the row of line N: REASON".
long failedLineOf(const std::string& err, const std::string& reason) {
  const std::string start = "tolvanek: design: cannot write the row of line ";
  EXPECT_EQ(err.rfind(start, 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find(": " + reason + "\n"), std::string::npos) << err;
  return std::atol(err.c_str() + std::min(err.size(), start.size()));
}

TEST(DesignBatchOutput, AnOutputThatCannotBeWrittenFails) {
  struct Case {
    const char* redirection;
    const char* message;
  };
  const Case cases[] = {
      {">/dev/full", "tolvanek: design: cannot write the header row: No space left on device\n"},
      {">&-",
       "tolvanek: design: cannot write the header row: standard output is not open for "
       "writing\n"},
  };
  const testing::ScratchFolder scratch("batch-unwritable");
  const fs::path& folder = scratch.path();
  std::ofstream(folder / "batch.csv") << batchOf(3);
  for (const Case& test : cases) {
    for (const char* format : {"csv", "json"}) {
      const int status =
          runShell(kDesign + "--format " + format + " --batch " + (folder / "batch.csv").string() +
                   " " + test.redirection + " 2>" + (folder / "err").string());
      EXPECT_EQ(status, 1) << test.redirection;
      const std::string err = readFile(folder / "err");
      if (std::string_view(format) == "csv") {
        EXPECT_EQ(err, test.message);
      } else {
        EXPECT_EQ(err.rfind("tolvanek: design: cannot write the row of line 1: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
      }
    }
  }
}

TEST(DesignBatchOutput, AFileSizeLimitPartWayLeavesWholeRowsAndFails) {
  const testing::ScratchFolder scratch("batch-size-limit");
  const fs::path& folder = scratch.path();
  std::ofstream(folder / "batch.csv") << batchOf(501);
  // 64 blocks of 512 bytes: about half of the batch's rows.
  const int status = runShell("cd " + folder.string() + " && (ulimit -f 64; " + kDesign +
                              "--batch batch.csv >out.csv 2>err)");
  EXPECT_EQ(status, 1);
  const std::string csv = readFile(folder / "out.csv");
  EXPECT_LE(csv.size(), 32768u);
  const long failed = failedLineOf(readFile(folder / "err"), "File too large");
  EXPECT_GT(failed, 10);
  expectWholeRows(csv, failed);
}

TEST(DesignBatchOutput, AFullDiskPartWayLeavesWholeRowsAndFails) {
  if (runShell("unshare -rm true 2>/dev/null") != 0) {
    GTEST_SKIP() << "no private mount namespace here (unshare -rm)";
  }
  const testing::ScratchFolder scratch("batch-full-disk");
  const fs::path& folder = scratch.path();
  fs::create_directory(folder / "disk");
  std::ofstream(folder / "batch.csv") << batchOf(501);
  // A 32 KiB file system that fills about half-way through.
  const std::string inside = "mount -t tmpfs -o size=32k tolvanek-test disk && " + kDesign +
                             "--batch batch.csv >disk/out.csv 2>err; status=\\$?; "
                             "cp disk/out.csv out.csv; exit \\$status";
  const int status = runShell("cd " + folder.string() + " && unshare -rm sh -c \"" + inside + "\"");
  EXPECT_EQ(status, 1);
  const long failed = failedLineOf(readFile(folder / "err"), "No space left on device");
  EXPECT_GT(failed, 10);
  expectWholeRows(readFile(folder / "out.csv"), failed);
}

// The program on a batch from `batch`, standard output to `out`, started with the default
// action for every signal as a shell in the foreground starts it.
pid_t startBatch(const fs::path& batch, int out, const fs::path& err) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  ::dup2(out, STDOUT_FILENO);
  const int errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(errFile, STDERR_FILENO);
  ::execl(TOLVANEK_BINARY, "tolvanek", "design", "--drive-c", TOLVANEK_BUILD_DRIVE_C, "--batch",
          batch.c_str(), "--format", "json", static_cast<char*>(nullptr));
  ::_exit(127);
}

// Every line of `text` parses as JSON and ends with a line end; returns how many there are.
std::size_t wholeJsonLines(const std::string& text) {
  if (text.empty()) return 0;
  EXPECT_EQ(text.back(), '\n');
  const std::vector<std::string> lines = linesOf(text);
  for (const std::string& line : lines) {
    EXPECT_TRUE(nlohmann::json::accept(line)) << line.substr(0, 80);
  }
  return lines.size();
}

TEST(DesignBatchOutput, ASignalBetweenRowsEndsWithItsStatusAndWholeRows) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const testing::ScratchFolder scratch("batch-signal");
    const fs::path& folder = scratch.path();
    ASSERT_EQ(::mkfifo((folder / "batch").c_str(), 0600), 0);
    const int out = ::open((folder / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = startBatch(folder / "batch", out, folder / "err");
    ::close(out);
    // The batch is held open: the program has read what came so far and waits for more.
    const int batch = ::open((folder / "batch").c_str(), O_WRONLY);
    const std::string lines = "lowpass,1k,,5\nnotch,0,,\nbandpass,50,5000,1\n";
    ASSERT_EQ(::write(batch, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (linesOf(readFile(folder / "out")).size() < 3 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(batch);
    EXPECT_EQ(exitStatus(status), 128 + signal) << strsignal(signal);
    EXPECT_EQ(wholeJsonLines(readFile(folder / "out")), 3u) << strsignal(signal);
  }
}

TEST(DesignBatchOutput, ASignalWhileARowWaitsToBeWrittenEndsAfterThatRow) {
  const testing::ScratchFolder scratch("batch-signal-row");
  const fs::path& folder = scratch.path();
  std::ofstream(folder / "batch.csv") << batchOf(2000);
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t pid = startBatch(folder / "batch.csv", pipe[1], folder / "err");
  ::close(pipe[1]);
  // Nobody reads until the pipe is full: the program is held in the middle of writing a row.
  const int capacity = ::fcntl(pipe[0], F_GETPIPE_SZ);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int waiting = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    ::ioctl(pipe[0], FIONREAD, &waiting);
    if (waiting > capacity - 4096) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ::kill(pid, SIGTERM);
  std::string text;
  char buffer[65536];
  for (ssize_t count; (count = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(exitStatus(status), 128 + SIGTERM);
  const std::size_t rows = wholeJsonLines(text);
  EXPECT_GT(rows, 10u);
  EXPECT_LT(rows, 2000u);
}

TEST(DesignBatchOutput, ARunawayLineCostsNoMemoryAndLosesNoRows) {
  const testing::ScratchFolder scratch("batch-long-line");
  const fs::path& folder = scratch.path();
  // 20 designs, a line of 200 MB of commas, 20 designs, fed through a pipe.
  const std::string command =
      "cd " + folder.string() +
      " && { yes lowpass,1k,,5 | head -n 20; head -c 200000000 /dev/zero | tr '\\0' ,; echo; "
      "yes notch,60,, | head -n 20; } | " +
      kDesign + "--batch - --format json >out 2>err";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  EXPECT_EQ(exitStatus(status), 1);
  // The largest of the processes, in KiB; reading the line whole took 22 times its size.
  EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "KiB at the peak";
  EXPECT_EQ(readFile(folder / "err"),
            "tolvanek: design: line 21: the line is longer than 65536 bytes\n");
  const std::string out = readFile(folder / "out");
  EXPECT_EQ(wholeJsonLines(out), 41u);
  EXPECT_LT(out.size(), 100000u) << "a failure row without the line";
}

}  // namespace
}  // namespace tolvanek
