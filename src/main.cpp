// tolvanek: a design aid for first-order passive RC filters on an emulated PC console.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <string>

#include "app/program_driver.h"
#include "command/design_command.h"
#include "command/shell_summary.h"
#include "console/console.h"
#include "console/printable_text.h"
#include "platform/command_line.h"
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
  // The design command is a subcommand of the same command line; its options are filled in
  // while the line is read, and it runs on them afterwards.
  std::unique_ptr<tolvanek::DesignCommandLine> design;
  const std::filesystem::path driveC = defaultDriveC();
  const tolvanek::ParsedCommandLine parsed = tolvanek::parseCommandLine(
      {argv + 1, argv + argc}, driveC, [&design, &driveC](CLI::App& cli) {
        design = std::make_unique<tolvanek::DesignCommandLine>(cli, driveC);
      });
  if (parsed.subcommand) {
    tolvanek::HostFileSystem files;
    return design->run(files);
  }
  if (!parsed.run) {
    std::cout << parsed.output << std::flush;
    if (!parsed.error.empty()) std::cerr << parsed.error << '\n';
    return parsed.status;
  }
  const tolvanek::CommandLine& line = parsed.commandLine;

  std::unique_ptr<tolvanek::Platform> platform;
  try {
    platform = tolvanek::startFrontEnd(line.frontEnd);
  } catch (const tolvanek::KeyScriptError& e) {
    std::cerr << "tolvanek: " << tolvanek::printableText(e.what()) << '\n';
    return tolvanek::kUsageStatus;
  } catch (const tolvanek::ProgramEnd& refused) {  // a dump folder that is in use or not a dump's
    std::cerr << refused.note << '\n';
    return refused.status;
  } catch (const std::bad_alloc&) {
    std::cerr << tolvanek::errorNoteOf(7, {}) << '\n';
    return 255;
  } catch (const std::exception& e) {
    std::cerr << "tolvanek: " << tolvanek::printableText(e.what()) << '\n';
    return 1;
  }

  tolvanek::HostFileSystem files;
  tolvanek::Program program(*platform, files, line.driveC);
  tolvanek::ProgramEnd end = program.run();
  try {
    if (program.session.shownDesign)
      end.design = tolvanek::shellSummary(*program.session.shownDesign);
    platform->finish(program.console.screen(), end);
  } catch (const tolvanek::ProgramEnd& failed) {  // the last snapshot could not be written
    end = failed;
  } catch (const std::bad_alloc&) {
    end = tolvanek::ProgramEnd{255, {}, tolvanek::errorNoteOf(7, {})};
  } catch (const std::exception& e) {  // the front end failed as it ended
    end = tolvanek::ProgramEnd{1, {}, std::string("tolvanek: ") + e.what()};
  }
  platform.reset();  // restores the terminal or closes the window
  // Once the screen is back: why the run ended, when that needs saying.
  if (!end.note.empty()) std::cerr << tolvanek::printableText(end.note) << '\n';
  return end.status;
}
