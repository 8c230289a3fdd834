// The schematic of the result screen: a blue drawing area in a white frame, the circuit of the
// chosen filter kind and its component labels. Each kind is a drawing table and a label table.
//
// Recurring figures, as draw strings from the pen:
//   horizontal resistor  E5 F10 E10 F10 E10 F10 E5   (zigzag 5 pixels about the wire)
//   vertical resistor    F5 G10 F10 G10 F10 G10 F5
//   capacitor            two plates of 20 pixels, 5 pixels apart
//   ground               R20, R14, R8, each 3 pixels further right and 5 lower
//   terminal             ring of radius 3; junction: ring of radius 2

#include <array>
#include <span>
#include <string_view>

#include "result/result_screens.h"

namespace tolvanek {
namespace {

// One row of a drawing table: either the pen is put on (x, y) and the blank-separated draw
// strings are run from there, or (radius > 0) a ring is drawn around (x, y).
struct DrawStep {
  int x;
  int y;
  std::string_view draws;
  int radius;
};

constexpr DrawStep path(int x, int y, std::string_view draws) {
  return {x, y, draws, 0};
}
constexpr DrawStep ring(int x, int y, int radius) {
  return {x, y, {}, radius};
}

// A label printed at a cell of the 80 x 30 text grid.
struct Label {
  int row;
  int column;
  std::string_view text;
};

// clang-format off
constexpr DrawStep kLowPassDrawing[] = {
    path(150, 150, "R50 E5 F10 E10 F10 E10 F10 E5 R150"),
    ring(147, 150, 3), ring(413, 150, 3), ring(335, 150, 2),
    path(335, 149, "D50"),
    path(325, 199, "R20"),
    path(325, 204, "R20"),
    path(335, 204, "D50"),
    path(325, 254, "R20"),
    path(328, 259, "R14"),
    path(331, 264, "R8"),
};
constexpr Label kLowPassLabels[] = {
    {10, 16, "In"},
    {8, 29, "R1"},
    {13, 38, "C1"},
    {10, 55, "Out"},
};

// The lead to the ground ends at y 309, one pixel above the first bar.
constexpr DrawStep kHighPassDrawing[] = {
    path(150, 150, "R80"),
    path(230, 140, "D20"),
    path(235, 140, "D20"),
    path(235, 150, "R175"),
    ring(147, 150, 3), ring(413, 150, 3), ring(335, 150, 2),
    path(335, 149, "D50 F5 G10 F10 G10 F10 G10 F5 D50"),
    path(325, 310, "R20"),
    path(328, 315, "R14"),
    path(331, 320, "R8"),
};
constexpr Label kHighPassLabels[] = {
    {10, 16, "In"},
    {8, 29, "C1"},
    {15, 40, "R1"},
    {10, 55, "Out"},
};

constexpr DrawStep kBandPassDrawing[] = {
    path(150, 150, "R30 E5 F10 E10 F10 E10 F10 E5 R100"),
    path(340, 140, "D20"),
    path(345, 140, "D20"),
    path(345, 150, "R100"),
    ring(147, 150, 3), ring(448, 150, 3), ring(290, 150, 2), ring(395, 150, 2),
    path(290, 149, "D50"),
    path(280, 199, "R20"),
    path(280, 204, "R20"),
    path(290, 204, "D50"),
    path(280, 254, "R20"),
    path(283, 259, "R14"),
    path(286, 264, "R8"),
    path(395, 149, "D30 F5 G10 F10 G10 F10 G10 F5 D30"),
    path(385, 269, "R20"),
    path(388, 274, "R14"),
    path(391, 279, "R8"),
};
constexpr Label kBandPassLabels[] = {
    {8, 27, "R1"},
    {8, 43, "C2"},
    {13, 33, "C1"},
    {14, 47, "R2"},
    {10, 16, "In"},
    {10, 58, "Out"},
};

// The twin T. The wire from the left junction runs at y 219, the one between C1 and C2 and on
// to the right at y 220; the lead of C3 leaves out y 216 to 224 where it crosses that wire.
constexpr DrawStep kNotchDrawing[] = {
    ring(117, 150, 3),
    path(120, 150, "R100 E5 F10 E10 F10 E10 F10 E5 R100 E5 F10 E10 F10 E10 F10 E5 R100"),
    ring(543, 150, 3), ring(170, 150, 2),
    path(170, 149, "D70 R70"),
    path(240, 210, "D20"),
    path(245, 210, "D20"),
    ring(365, 220, 2),
    path(365, 219, "D30 F5 G10 F10 G10 F10 G10 F5 D30"),
    path(355, 339, "R20"),
    path(358, 344, "R14"),
    path(361, 349, "R8"),
    path(245, 220, "R155"),
    path(400, 210, "D20"),
    path(405, 210, "D20"),
    path(405, 220, "R80 U71"),
    ring(485, 150, 2), ring(300, 150, 2),
    path(300, 149, "D66"),
    path(300, 225, "D50"),
    path(290, 275, "R20"),
    path(290, 280, "R20"),
    path(300, 280, "D50"),
    path(290, 330, "R20"),
    path(293, 335, "R14"),
    path(296, 340, "R8"),
};
constexpr Label kNotchLabels[] = {
    {9, 31, "R1"},
    {9, 52, "R2"},
    {13, 31, "C1"},
    {13, 51, "C2"},
    {18, 35, "C3"},
    {18, 48, "R3"},
    {10, 12, "In"},
    {10, 70, "Out"},
};
// clang-format on

struct Diagram {
  std::span<const DrawStep> drawing;
  std::span<const Label> labels;
};

// In the order of the kinds.
constexpr std::array<Diagram, kFilterKinds.size()> kDiagrams = {{
    {kLowPassDrawing, kLowPassLabels},
    {kHighPassDrawing, kHighPassLabels},
    {kBandPassDrawing, kBandPassLabels},
    {kNotchDrawing, kNotchLabels},
}};

// Runs each blank-separated draw string of `draws` from the pen, in order.
void runDraws(Console& console, std::string_view draws) {
  while (!draws.empty()) {
    const std::size_t blank = draws.find(' ');
    console.runDraw(draws.substr(0, blank));
    draws.remove_prefix(blank == std::string_view::npos ? draws.size() : blank + 1);
  }
}

void drawDiagram(Console& console, const Diagram& diagram) {
  for (const DrawStep& step : diagram.drawing) {
    if (step.radius > 0) {
      console.drawDot(step.x, step.y, step.radius);
    } else {
      console.plotPoint(step.x, step.y);
      runDraws(console, step.draws);
    }
  }
  for (const Label& label : diagram.labels) {
    console.moveCursor(label.row, label.column);
    console.putLine(Text(label.text));
  }
}

}  // namespace

void drawSchematic(Session& session) {
  if (session.aborted()) return;
  Console& console = session.console;
  console.setDisplayMode(12);
  console.setColors(15);
  console.drawBox(1, 16, 638, 463);
  console.floodFill(2, 18, 1, 15);
  if (session.state.kind) {
    drawDiagram(console, kDiagrams[static_cast<std::size_t>(*session.state.kind)]);
  }
}

}  // namespace tolvanek
