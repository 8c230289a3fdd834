// tolvanek: a design aid for first-order passive RC filters on an emulated PC console.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "app/program_driver.h"
#include "command/design_command.h"
#include "platform/files/host_file_system.h"
#include "platform/front_end.h"
#include "platform/key_names.h"

namespace {

// drive-c beside the program (a build tree), or share/tolvanek/drive-c of an installed one.
std::filesystem::path defaultDriveC() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "drive-c";
  const std::filesystem::path beside = program.parent_path() / "drive-c";
  if (std::filesystem::is_directory(beside)) return beside;
  return program.parent_path().parent_path() / "share" / "tolvanek" / "drive-c";
}

}  // namespace

int main(int argc, char** argv) {
  using tolvanek::FrontEndKind;
  tolvanek::FrontEndOptions options;
  bool headless = false;
  bool terminal = false;
  bool window = false;
  std::string dump;
  std::filesystem::path driveC = defaultDriveC();

  CLI::App cli{
      "tolvanek - design first-order passive RC filters (low pass, high pass, band pass,\n"
      "twin-T notch) on a full-screen PC-style console.",
      "tolvanek"};
  cli.set_version_flag("--version", "tolvanek " TOLVANEK_VERSION);
  auto* headlessFlag = cli.add_flag("--headless", headless,
                                    "Run without a screen: keys from --keys, screens to --dump");
  cli.add_flag("--terminal", terminal, "Run in this terminal (the default when it is one)")
      ->excludes(headlessFlag);
  cli.add_flag("--window", window, "Run in a window of its own")->excludes(headlessFlag);
  cli.add_option("--keys", options.keysFile, "Key script for --headless (- for standard input)")
      ->needs(headlessFlag);
  cli.add_option("--dump", dump, "Folder for the snapshots of --headless")->needs(headlessFlag);
  cli.add_option("--drive-c", driveC, "Folder that stands for drive C: (resistor tables)")
      ->capture_default_str();
  cli.add_option("--scale", options.scale, "Window: whole-number scale of the picture")
      ->check(CLI::Range(1, 16))
      ->capture_default_str();
  cli.add_flag("--fullscreen", options.fullscreen, "Window: start full screen");
  cli.add_flag("--quiet", options.quiet,
               "Terminal: leave no line of the last design's parts in the shell at the end");
  tolvanek::DesignCommandLine design(cli, defaultDriveC());
  try {
    cli.parse(argc, argv);
    if (headless && options.keysFile.empty()) {
      throw CLI::RequiredError("--keys is required with --headless");
    }
    if (terminal && window) throw CLI::ExcludesError("--terminal", "--window");
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::Error& e) {
    cli.exit(e);
    return 2;
  }

  if (design.chosen()) {
    tolvanek::HostFileSystem files;
    return design.run(files);
  }

  if (headless) options.kind = FrontEndKind::headless;
  if (terminal) options.kind = FrontEndKind::terminal;
  if (window) options.kind = FrontEndKind::window;
  if (!dump.empty()) options.dumpDirectory = dump;

  std::unique_ptr<tolvanek::Platform> platform;
  try {
    platform = tolvanek::startFrontEnd(options);
  } catch (const tolvanek::KeyScriptError& e) {
    std::cerr << "tolvanek: " << e.what() << '\n';
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "tolvanek: " << e.what() << '\n';
    return 1;
  }

  tolvanek::HostFileSystem files;
  tolvanek::Program program(*platform, files, driveC);
  const tolvanek::ProgramEnd end = program.run();
  platform->finish(program.console.screen(), end);
  platform.reset();  // restores the terminal or closes the window
  return end.status;
}
