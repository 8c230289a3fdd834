// The program driver: the title screen once, then one design pass after another.

#include "app/program_driver.h"

#include <array>
#include <exception>
#include <new>
#include <string>

#include "app/stages.h"
#include "console/number_text.h"
#include "design/design_stages.h"
#include "result/result_screens.h"

namespace tolvanek {
namespace {

// The stages of a pass of each kind, in the order of the kinds: its entry screen, its
// calculation, its results panel; the schematic draws whichever kind it is.
struct KindStages {
  void (*enter)(Session&);
  void (*compute)(Session&);
  void (*showResults)(Session&);
};

constexpr std::array<KindStages, kFilterKinds.size()> kKindStages = {{
    {enterSingleCutoff, computeLowHighPass, showLowHighPassResults},
    {enterSingleCutoff, computeLowHighPass, showLowHighPassResults},
    {enterBandPass, computeBandPass, showBandPassResults},
    {enterSingleCutoff, computeNotch, showNotchResults},
}};

// Menu value 5 ends the program.
constexpr double kEndMenuValue = 5;

// One pass of the main loop. Returns false when menu value 5 ends the program.
bool runPass(Session& session) {
  Console& console = session.console;
  DesignState& state = session.state;
  resetDesignState(session);
  showMainMenu(session);
  state.menuValue = numericValue(state.menuEntry);
  state.kind = kindOfMenuValue(state.menuValue);
  if (state.kind) {
    const KindStages& stages = kKindStages[static_cast<std::size_t>(*state.kind)];
    stages.enter(session);
    stages.compute(session);
    drawSchematic(session);
    stages.showResults(session);
  } else if (state.menuValue == kEndMenuValue) {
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
