// The command line: the front end and its options, and the one-line usage errors.

#include "platform/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/headless_run.h"

namespace tolvanek {
namespace {

namespace fs = std::filesystem;

// One command line that parseCommandLine must refuse, with the error it must give. The arguments
// leave out the program's name, and no process is started: the parser's result alone is checked.
// An exact text pins the wording, while a text ending in "..." pins only its start, for messages
// whose remainder is not held to a wording here.
struct UsageCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* error;  // the whole line, or its start when it ends in "..."
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of UsageCase. Without it a failing case would be reported as a dump of the struct's bytes
// instead of its name.
void PrintTo(const UsageCase& c, std::ostream* out) {
  *out << c.name;
}

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

// A refusal is more than an error text: run must be false so that nothing starts, and output must
// stay empty so that nothing is meant for standard output.
TEST_P(UsageErrors, AreOneLineWithStatusTwo) {
  const UsageCase& c = GetParam();
  const ParsedCommandLine parsed = parseCommandLine(c.arguments, "drive-c");
  EXPECT_FALSE(parsed.run);
  EXPECT_EQ(parsed.status, 2);
  EXPECT_EQ(parsed.output, "");
  // A line break is 0x0A and so fails this check too: the error carries no newline of its own, not
  // even at its end. The parameter is unsigned because a UTF-8 byte such as 0xCE would be negative
  // as a signed char and would count as below 0x20.
  EXPECT_TRUE(std::none_of(parsed.error.begin(), parsed.error.end(), [](unsigned char code) {
    return code < 0x20 || code == 0x7F;
  })) << parsed.error;
  std::string wanted = c.error;
  // Cutting the three dots leaves the prefix to compare: "tolvanek: --scale..." asks for an error
  // that starts with "tolvanek: --scale", and "tolvanek: ..." for one that starts with "tolvanek:
  // ", its space included.
  if (wanted.ends_with("...")) {
    wanted.resize(wanted.size() - 3);
    EXPECT_TRUE(parsed.error.starts_with(wanted)) << parsed.error;
  } else {
    EXPECT_EQ(parsed.error, wanted);
  }
}

// The lambda at the end turns each case's name into part of the test's name, so a new case needs a
// unique name made of letters, digits and underscores; GoogleTest rejects duplicates and other
// characters.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, UsageErrors,
    ::testing::Values(
        UsageCase{"headless_without_keys",
                  {"--headless"},
                  "tolvanek: --headless needs --keys FILE (- reads the keys from standard input)"},
        UsageCase{"two_front_ends",
                  {"--terminal", "--window"},
                  "tolvanek: choose one of --headless, --terminal and --window"},
        UsageCase{"scale_headless",
                  {"--scale", "3", "--headless", "--keys", "-"},
                  "tolvanek: --scale works only with --window"},
        UsageCase{"fullscreen_headless",
                  {"--fullscreen", "--headless", "--keys", "-"},
                  "tolvanek: --fullscreen works only with --window"},
        UsageCase{"visual_bell_terminal",
                  {"--terminal", "--visual-bell"},
                  "tolvanek: --visual-bell works only with --window"},
        UsageCase{"scale_without_front_end", {"--scale", "2"}, "tolvanek: --scale works only..."},
        UsageCase{"quiet_in_window",
                  {"--window", "--quiet"},
                  "tolvanek: --quiet works only with the terminal"},
        UsageCase{"keys_in_window",
                  {"--window", "--keys", "k"},
                  "tolvanek: --keys works only with --headless"},
        UsageCase{"dump_in_terminal",
                  {"--terminal", "--dump", "d"},
                  "tolvanek: --dump works only with --headless"},
        UsageCase{"scale_out_of_range", {"--window", "--scale", "0"}, "tolvanek: --scale..."},
        UsageCase{"scale_not_a_number", {"--window", "--scale", "big"}, "tolvanek: --scale..."},
        UsageCase{"unknown_option", {"--colour"}, "tolvanek: ..."},
        UsageCase{"stray_argument", {"design.txt"}, "tolvanek: ..."},
        UsageCase{"dump_into_a_file",
                  {"--headless", "--keys", "-", "--dump", "/dev/null"},
                  "tolvanek: --dump /dev/null: not a folder"},
        UsageCase{"dump_below_a_file",
                  {"--headless", "--keys", "-", "--dump", "/dev/null/snapshots"},
                  "tolvanek: --dump /dev/null/snapshots: cannot make the folder (Not a directory)"},
        // What the user typed is quoted with its control characters escaped.
        UsageCase{"line_break_and_escape_in_an_option",
                  {"--col\nour\x1b[2J"},
                  "tolvanek: The following argument was not expected: --col\\nour\\x1b[2J (see "
                  "tolvanek --help)"},
        UsageCase{"escape_in_a_value", {"--window", "--scale", "\x1b]0;x\x07"}, "tolvanek: ..."},
        UsageCase{"line_break_in_a_dump_folder",
                  {"--headless", "--keys", "-", "--dump", "/dev/null/a\nb\r"},
                  "tolvanek: --dump /dev/null/a\\nb\\r..."}),
    [](const auto& param) { return std::string(param.param.name); });

// The parser's own messages name what it refused and where to look.
TEST(CommandLine, ParserMessagesNameTheOption) {
  const ParsedCommandLine parsed = parseCommandLine({"--colour"}, "drive-c");
  EXPECT_NE(parsed.error.find("--colour"), std::string::npos) << parsed.error;
  EXPECT_TRUE(parsed.error.ends_with("(see tolvanek --help)")) << parsed.error;
}

TEST(CommandLine, FrontEndsAndTheirOptions) {
  {
    // With no arguments the second parameter supplies the drive folder. The last block below
    // passes --drive-c as well, and there "/tables" must win over "drive-c".
    const ParsedCommandLine parsed = parseCommandLine({}, "default-drive");
    ASSERT_TRUE(parsed.run) << parsed.error;
    EXPECT_EQ(parsed.commandLine.frontEnd.kind, FrontEndKind::automatic);
    EXPECT_EQ(parsed.commandLine.driveC, "default-drive");
  }
  {
    const ParsedCommandLine parsed = parseCommandLine({"--window"}, "drive-c");
    ASSERT_TRUE(parsed.run) << parsed.error;
    // An absent --scale stays an empty optional instead of turning into a default number, so later
    // code can tell "not given" from a chosen scale.
    EXPECT_EQ(parsed.commandLine.frontEnd.scale, std::nullopt) << "the desktop decides";
  }
  {
    const ParsedCommandLine parsed = parseCommandLine(
        {"--window", "--scale", "3", "--fullscreen", "--visual-bell", "--drive-c", "/tables"},
        "drive-c");
    ASSERT_TRUE(parsed.run) << parsed.error;
    const FrontEndOptions& options = parsed.commandLine.frontEnd;
    EXPECT_EQ(options.kind, FrontEndKind::window);
    EXPECT_EQ(options.scale, 3);
    EXPECT_TRUE(options.fullscreen);
    EXPECT_TRUE(options.visualBell);
    EXPECT_EQ(parsed.commandLine.driveC, "/tables");
  }
}

// A command's options come after its name; the screen program's options before it are refused
// rather than dropped.
TEST(CommandLine, ScreenOptionsBeforeACommandAreRefused) {
  // A bare subcommand is registered through the hook, so the test depends on how the parser treats
  // any command and not on the options of the real one.
  const auto addCommand = [](CLI::App& cli) { cli.add_subcommand("design", "a command"); };
  // The command alone is accepted, which shows that the refusals below come from the options put
  // before it.
  const ParsedCommandLine plain = parseCommandLine({"design"}, "drive-c", addCommand);
  EXPECT_TRUE(plain.subcommand);
  // The first list spells out its type because the loop deduces its element type from it; the
  // braced lists after it convert to that type.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--window", "design"},
                                                    {"--drive-c", "d", "design"},
                                                    {"--quiet", "design"},
                                                    {"--headless", "--keys", "-", "design"}}) {
    const ParsedCommandLine parsed = parseCommandLine(arguments, "drive-c", addCommand);
    EXPECT_FALSE(parsed.subcommand) << arguments.front();
    EXPECT_EQ(parsed.status, 2) << arguments.front();
    // The message must name the option that comes first, so each list has to begin with an option
    // and not a value: "--headless --keys - design" expects "--headless does nothing with design",
    // with no word of --keys.
    EXPECT_TRUE(
        parsed.error.starts_with("tolvanek: " + arguments.front() + " does nothing with design"))
        << parsed.error;
  }
}

// Both requests succeed without a run, so run being false does not by itself mean an error; the
// status tells the two apart.
TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  const ParsedCommandLine help = parseCommandLine({"--help"}, "drive-c");
  EXPECT_FALSE(help.run);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--visual-bell"), std::string::npos);
  EXPECT_EQ(help.error, "");
  const ParsedCommandLine version = parseCommandLine({"--version"}, "drive-c");
  EXPECT_EQ(version.status, 0);
  // TOLVANEK_VERSION has to be a string literal, since it is joined to its neighbours at compile
  // time. Unlike the error text, this output brings its own line break.
  EXPECT_EQ(version.output, "tolvanek " TOLVANEK_VERSION "\n");
}

// The dump folder is made (with its parents) before anything runs.
TEST(CommandLine, DumpFolderIsMadeBeforeTheRun) {
  const testing::ScratchFolder scratch("command-line-dump");
  const fs::path& folder = scratch.path();
  // Two levels are missing below the scratch folder, so making only the last one would not be
  // enough.
  const fs::path dump = folder / "new" / "dumps";
  const ParsedCommandLine parsed =
      parseCommandLine({"--headless", "--keys", "-", "--dump", dump.string()}, "drive-c");
  EXPECT_TRUE(parsed.run) << parsed.error;
  // Only the parser has been called by now, so the folder is its work and not that of a front end.
  EXPECT_TRUE(fs::is_directory(dump));
  EXPECT_EQ(parsed.commandLine.frontEnd.dumpDirectory, dump);
}

// The program itself: the usage error's one line on standard error, nothing on standard
// output, status 2, and no folder made.
TEST(CommandLine, TheProgramWritesTheUsageErrorAlone) {
  const testing::ScratchFolder scratch("command-line-program");
  const fs::path& folder = scratch.path();
  // The shell splits this text into words and the paths are not quoted, so the scratch folder's
  // path must hold no spaces or shell characters. The dump folder could be made, so its absence at
  // the end shows that the --scale refusal comes before any folder is made.
  const std::string command = std::string(TOLVANEK_BINARY) +
                              " --scale 3 --headless --keys - --dump " +
                              (folder / "dump").string() + " </dev/null >" +
                              (folder / "out").string() + " 2>" + (folder / "err").string();
  // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512.
  // WEXITSTATUS has a meaning only once WIFEXITED holds.
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(testing::readFile(folder / "err"), "tolvanek: --scale works only with --window\n");
  EXPECT_EQ(testing::readFile(folder / "out"), "");
  EXPECT_FALSE(fs::exists(folder / "dump"));
}

// The program itself, given arguments that hold a line break and an escape, for its command
// line, for a front end's start and for the design command: exactly one line on standard error,
// with them shown escaped.
TEST(CommandLine, TheProgramEscapesControlCharactersInItsOneLine) {
  const testing::ScratchFolder scratch("command-line-escapes");
  const fs::path& folder = scratch.path();
  // In the arguments \n and \x1b are the real bytes, which the shell passes on unchanged inside
  // single quotes. In the expected errors \\n and \\x1b are a backslash and letters, and only the
  // closing \n is a real line break.
  const struct {
    const char* arguments;  // shell words, the control characters inside single quotes
    int status;
    const char* error;
  } cases[] = {
      {"'--a\nb\x1b[2J'", 2,
       "tolvanek: The following argument was not expected: --a\\nb\\x1b[2J (see tolvanek "
       "--help)\n"},
      {"--headless --keys '/no/such\nkeys\x1b[2J'", 2,
       "tolvanek: cannot read the key file /no/such\\nkeys\\x1b[2J: No such file or "
       "directory\n"},
      {"design lowpass '1\nk\x1b[2J'", 2,
       "tolvanek: design: \"1\\nk\\x1b[2J\" is not a frequency: write it as 1000, 1e3, 1k, "
       "4k7, 2.2M, 1meg, 15kHz or 60Hz\n"},
  };
  // Each round's redirections truncate both files, so one case's output cannot satisfy the next.
  for (const auto& c : cases) {
    const std::string command = std::string(TOLVANEK_BINARY) + " " + c.arguments + " </dev/null >" +
                                (folder / "out").string() + " 2>" + (folder / "err").string();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.arguments;
    EXPECT_EQ(testing::readFile(folder / "err"), c.error) << c.arguments;
    EXPECT_EQ(testing::readFile(folder / "out"), "") << c.arguments;
  }
}

}  // namespace
}  // namespace tolvanek
