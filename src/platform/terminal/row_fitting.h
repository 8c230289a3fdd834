// Fitting a screen into a terminal with fewer rows than the screen has: rows that are blank
// from edge to edge are left out first, those farthest from the cursor first; only when that
// is not enough is the screen cut to the part around the cursor, with one line saying so.
#pragma once

#include <string>
#include <vector>

#include "console/screen_model.h"

namespace tolvanek {

struct ShownRows {
  std::vector<int> rows;  // the rows of the screen shown, top to bottom, numbered from 1
  int missing = 0;        // rows with something on them that are not shown
};

// Whether `row` of the screen shows nothing but paper: on the text screen blank characters
// on one background; on the graphics screen a 16-pixel band whose pixel rows are all alike,
// so that leaving it out only shortens the frame's sides and the lines that cross it.
bool rowIsBlank(const ScreenModel& screen, int row);

// The rows a terminal of `height` rows shows of `screen`. With rows missing, one terminal row
// is left for missingRowsLine.
ShownRows fitRows(const ScreenModel& screen, int height);

// The line that says how many rows are not shown.
std::string missingRowsLine(int missing);

}  // namespace tolvanek
