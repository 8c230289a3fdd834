// The program driver: the title screen once, then one design pass after another.

#include "app/program_driver.h"

#include <exception>
#include <new>
#include <string>

#include "app/stages.h"
#include "console/number_text.h"
#include "design/design_stages.h"
#include "result/result_screens.h"

namespace tolvanek {
namespace {

// One pass of the main loop. Returns false when menu value 5 ends the program.
bool runPass(Session& session) {
  Console& console = session.console;
  DesignState& state = session.state;
  resetDesignState(session);
  showMainMenu(session);
  state.menuValue = numericValue(state.menuEntry);
  if (state.menuValue == 1 || state.menuValue == 2) {
    enterSingleCutoff(session);
    computeLowHighPass(session);
    drawSchematic(session);
    showLowHighPassResults(session);
  } else if (state.menuValue == 3) {
    enterBandPass(session);
    computeBandPass(session);
    drawSchematic(session);
    showBandPassResults(session);
  } else if (state.menuValue == 4) {
    enterSingleCutoff(session);
    computeNotch(session);
    drawSchematic(session);
    showNotchResults(session);
  } else if (state.menuValue == 5) {
    console.clearScreen();
    return false;
  } else {
    showSelectionNotice(session);
  }
  return true;
}

void runUntilEnd(Session& session) {
  try {
    showTitleScreen(session);
    while (runPass(session)) {
    }
  } catch (const ConsoleError& error) {
    session.console.errorStop(error.number, error.where, error.subject);
  } catch (const std::bad_alloc&) {
    session.console.errorStop(7, SourceLocation::current());
  }
}

}  // namespace

void resetDesignState(Session& session) {
  session.state = DesignState{};
}

ProgramEnd runProgram(Session& session) {
  ProgramEnd end;
  try {
    runUntilEnd(session);
  } catch (const ProgramEnd& ended) {
    end = ended;
  } catch (const std::bad_alloc&) {  // out of memory again, in the error stop itself
    end = ProgramEnd{255, errorLineOf(7, SourceLocation::current()), errorNoteOf(7, {})};
  } catch (const std::exception& failure) {  // the front end failed: its finish still runs
    end = ProgramEnd{1, {}, std::string("tolvanek: ") + failure.what()};
  }
  // The program started on the text screen: leaving the graphics screen blanks the display.
  session.console.setDisplayMode(0);
  return end;
}

}  // namespace tolvanek
