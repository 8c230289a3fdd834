// The program: the title screen once, then the main loop of design passes until menu value 5.
#pragma once

#include "app/session.h"

namespace tolvanek {

// Runs the whole program on `session` and returns its exit status. Never throws: failures
// end in the error stop, and the end of every kind is turned into its status here.
ProgramEnd runProgram(Session& session);

void resetDesignState(Session& session);
void showTitleScreen(Session& session);
void showMainMenu(Session& session);
void showSelectionNotice(Session& session);

}  // namespace tolvanek
