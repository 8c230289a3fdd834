/*
 * Turns the program's arguments into one result: a run with its options, a chosen command, or an
 * immediate end with a status and text. The parser writes straight into variables bound
 * beforehand, and checks that span several options follow once it has finished. Usage failures
 * from either stage meet in the catch clauses below the parse, which turn them into a single error
 * line. Front end kind and scale are copied into the options only after that.
 */
#include "platform/command_line.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "console/printable_text.h"
#include "platform/headless/dump_folder.h"

namespace tolvanek {
namespace {

// A usage error thrown by the checks that follow the parse.
struct UsageError {
  // Without the "tolvanek: " prefix, which usageError adds.
  std::string message;
};

// One line: the parser's messages end in a line break, and the arguments they quote may hold
// line breaks and escapes of their own, which are shown escaped ("\n", "\x1b").
std::string oneLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  // Escaping comes after the trimming; the other way round, a final line break would already have
  // become a visible "\n" and stay in the message.
  return printableText(text);
}

// Leaves `run` and `subcommand` false, so the caller prints the error and ends with the status.
ParsedCommandLine usageError(const std::string& message) {
  ParsedCommandLine parsed;
  parsed.status = kUsageStatus;
  parsed.error = "tolvanek: " + oneLine(message);
  return parsed;
}

// An option that means something only with one front end, given with another.
void refuseUnless(bool chosen, const CLI::Option* option, const char* frontEnd) {
  // Counts appearances on the line rather than looking at the bound value, so an option is refused
  // even when it was given its default value.
  if (!chosen && option->count() > 0) {
    throw UsageError{option->get_name() + " works only with " + frontEnd};
  }
}

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments,
                                   const std::filesystem::path& defaultDriveC,
                                   const std::function<void(CLI::App&)>& addCommands) {
  CommandLine line;
  FrontEndOptions& options = line.frontEnd;
  // Set before --drive-c is bound, since capture_default_str copies the value at that moment for
  // the help text; without the option it simply stays.
  line.driveC = defaultDriveC;
  bool headless = false;
  bool terminal = false;
  bool window = false;
  std::string dump;
  // 0 means not given: the range check on --scale accepts only 1 to 16.
  int scale = 0;

  CLI::App cli{
      "tolvanek - design first-order passive RC filters (low pass, high pass, band pass,\n"
      "twin-T notch) on a full-screen PC-style console.",
      "tolvanek"};
  cli.set_version_flag("--version", "tolvanek " TOLVANEK_VERSION);
  cli.add_flag("--headless", headless, "Run without a screen: keys from --keys, screens to --dump");
  cli.add_flag("--terminal", terminal, "Run in this terminal (the default when it is one)");
  cli.add_flag("--window", window, "Run in a window of its own");
  auto* keysOption =
      cli.add_option("--keys", options.keysFile, "Headless: key script (- for standard input)");
  auto* dumpOption = cli.add_option("--dump", dump, "Headless: folder for the snapshots");
  cli.add_option("--drive-c", line.driveC, "Folder that stands for drive C: (resistor tables)")
      ->capture_default_str();
  auto* scaleOption =
      cli.add_option("--scale", scale,
                     "Window: whole-number scale of the picture (default: the largest, up to 3, "
                     "that fits the desktop)")
          ->check(CLI::Range(1, 16));
  auto* fullscreenFlag =
      cli.add_flag("--fullscreen", options.fullscreen, "Window: start full screen");
  auto* visualBellFlag = cli.add_flag("--visual-bell", options.visualBell,
                                      "Window: flash the window for the bell instead of a tone");
  auto* quietFlag =
      cli.add_flag("--quiet", options.quiet,
                   "Terminal: leave no line of the last design's parts in the shell at the end");

  // Must come before the parse, or the added commands would be unknown words on the line.
  if (addCommands) addCommands(cli);

  std::vector<const char*> argv{"tolvanek"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  try {
    cli.parse(static_cast<int>(argv.size()), argv.data());
    if (!cli.get_subcommands().empty()) {
      // The screen program's options mean nothing to a command: say so rather than drop them.
      for (const CLI::Option* option : cli.get_options()) {
        if (option->count() > 0 && option->get_name() != "--help") {
          throw UsageError{option->get_name() + " does nothing with " +
                           cli.get_subcommands().front()->get_name() +
                           " (its own options come after it)"};
        }
      }
      // Returns ahead of the front end checks and the dump folder, so a command creates no folder
      // here.
      ParsedCommandLine parsed;
      parsed.subcommand = true;
      return parsed;
    }
    // None is allowed; --headless with --window adds up to 2 and is refused.
    if (int(headless) + int(terminal) + int(window) > 1) {
      throw UsageError{"choose one of --headless, --terminal and --window"};
    }
    refuseUnless(headless, keysOption, "--headless");
    refuseUnless(headless, dumpOption, "--headless");
    refuseUnless(window, scaleOption, "--window");
    refuseUnless(window, fullscreenFlag, "--window");
    refuseUnless(window, visualBellFlag, "--window");
    // The terminal is also the front end when none is named.
    refuseUnless(!headless && !window, quietFlag, "the terminal");
    if (headless && options.keysFile.empty()) {
      throw UsageError{"--headless needs --keys FILE (- reads the keys from standard input)"};
    }
    // Last of the checks, so a line refused by an earlier one leaves no new folder behind.
    if (!dump.empty()) {
      if (const std::string problem = makeDumpFolder(dump); !problem.empty()) {
        throw UsageError{problem};
      }
      options.dumpDirectory = dump;
    } else if (dumpOption->count() > 0) {
      throw UsageError{"--dump needs a folder"};
    }
  } catch (const CLI::Success& e) {  // --help, --version
    // Success is itself a kind of CLI::Error, so its handler has to stand first, or --help would
    // end as a usage error.
    std::ostringstream out;
    std::ostringstream err;
    ParsedCommandLine parsed;
    parsed.status = cli.exit(e, out, err);
    parsed.output = out.str() + err.str();
    return parsed;
  } catch (const CLI::Error& e) {
    return usageError(std::string(e.what()) + " (see tolvanek --help)");
  } catch (const UsageError& e) {
    return usageError(e.message);
  }

  // At most one flag is set by now, so the order of these lines doesn't matter; with none, the
  // kind keeps its initial value.
  if (headless) options.kind = FrontEndKind::headless;
  if (terminal) options.kind = FrontEndKind::terminal;
  if (window) options.kind = FrontEndKind::window;
  if (scale > 0) options.scale = scale;
  ParsedCommandLine parsed;
  parsed.run = true;
  // `options` refers into `line`, so it must be complete before this move.
  parsed.commandLine = std::move(line);
  return parsed;
}

}  // namespace tolvanek
