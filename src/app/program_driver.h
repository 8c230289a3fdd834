// The program: the title screen once, then the main loop of design passes until menu value 5.
#pragma once

#include <filesystem>

#include "console/platform.h"
#include "program/file_system.h"
#include "program/session.h"

namespace tolvanek {

// Runs the whole program on `session` and returns how it ended. Never throws: failures end in
// the error stop (out of memory: error 7), and the end of every kind is turned into its status
// here; any other exception (a front end that failed) ends the program with status 1 and its
// message as the line for standard error.
ProgramEnd runProgram(Session& session);

// The program wired to a front end and a file system: its console, its one session. main and
// the tests that run the whole program build it the same way.
struct Program {
  Program(Platform& platform, FileSystem& files, std::filesystem::path driveC)
      : console(platform), session{console, {}, std::move(driveC), files} {}
  ProgramEnd run() { return runProgram(session); }

  Console console;
  Session session;
};

void resetDesignState(Session& session);
void showTitleScreen(Session& session);
void showMainMenu(Session& session);
void showSelectionNotice(Session& session);

}  // namespace tolvanek
