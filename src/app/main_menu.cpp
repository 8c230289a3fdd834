// The MAIN MENU and the notice for a selection that is none of 1 to 5.

#include "app/program_driver.h"

namespace tolvanek {
namespace {

void putAt(Console& console, int row, int column, const Text& text) {
  console.moveCursor(row, column);
  console.putLine(text);
}

// The bar of 39 cells from column 21 also covers column 59, so the corners and sides must be
// printed after it; the title line's 38 cells then fit between the sides.
void drawMenuFrame(Console& console) {
  putAt(console, 5, 21, repeatChar(39, 205));
  putAt(console, 5, 20, repeatChar(1, 201));
  putAt(console, 5, 59, repeatChar(1, 187));
  putAt(console, 6, 20, repeatChar(1, 186));
  putAt(console, 6, 59, repeatChar(1, 186));
  putAt(console, 6, 21, padded(15, "MAIN MENU", 14));
  putAt(console, 7, 21, repeatChar(39, 205));
  putAt(console, 7, 20, repeatChar(1, 200));
  putAt(console, 7, 59, repeatChar(1, 188));
}

}  // namespace

void showMainMenu(Session& session) {
  Console& console = session.console;
  console.setDisplayMode(0);
  console.setColors(0, 3);
  console.clearScreen();

  console.setColors(15, 1);
  putAt(console, 2, 1, padded(32, "ZEMO - TOLVANEK", 33));
  // Printed before the frame because a full line on row 25 scrolls the screen: the header moves
  // from row 2 to row 1, and a menu already drawn would move too.
  putAt(console, 25, 1, padded(17, "Make a selection from the MAIN MENU then <ENTER>.", 14));

  console.setColors(14, 9);
  drawMenuFrame(console);

  console.setColors(0, 7);
  for (int row = 8; row <= 20; row += 2) putAt(console, row, 20, padded(40, "", 0));

  // The black shadow lies one row down and two columns right of the 40-column panel.
  console.setColors(0, 0);
  for (int row = 6; row <= 20; ++row) putAt(console, row, 60, padded(2, "", 0));
  putAt(console, 21, 22, padded(40, "", 0));

  console.setColors(0, 7);
  for (const FilterKindInfo& kind : kFilterKindTable) {
    const ScreenLine& line = kind.menuLine;
    // Choices take the odd rows between the blank ones: menu value 1 lands on row 9, 4 on row 15.
    putAt(console, 7 + 2 * kind.menuValue, 20, padded(line.before, Text(line.text), line.after));
  }
  putAt(console, 17, 20, padded(10, "(5) End this program.", 9));
  putAt(console, 19, 20, padded(14, "Selection is", 14));

  console.setColors(15, 1);
  putAt(console, 19, 47, padded(3, "", 0));
  console.moveCursor(19, 48);
  // Kept as typed; runPass turns it into a number and picks the stages.
  session.state.menuEntry = console.readEntry("");
}

// The answer is discarded; runPass then returns true, so the next pass shows the menu again.
void showSelectionNotice(Session& session) {
  Console& console = session.console;
  console.setColors(15);
  console.clearScreen();
  console.beep();
  putAt(console, 11, 15, "You must select 1, 2, 3, 4, or 5 from the MAIN MENU");
  console.moveCursor(13, 18);
  console.readEntry("Press <ENTER> to return to the MAIN MENU.");
}

}  // namespace tolvanek
