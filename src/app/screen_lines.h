// Screens are drawn from fixed-width lines at absolute positions: each covers what stood there.
#pragma once

#include <vector>

#include "console/console.h"

namespace tolvanek {

// A fixed-width text printed with putLine at (row, column).
struct PlacedLine {
  int row;
  int column;
  Text text;
};

inline void putLines(Console& console, const std::vector<PlacedLine>& lines) {
  for (const PlacedLine& line : lines) {
    console.moveCursor(line.row, line.column);
    console.putLine(line.text);
  }
}

}  // namespace tolvanek
