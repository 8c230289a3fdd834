// What the benchmarks share: a front end that answers every wait with Enter, and the notch
// design's result screen (the busiest schematic and panel) drawn on a console.
#pragma once

#include <string>

#include "console/console.h"
#include "program/session.h"
#include "result/result_screens.h"

namespace tolvanek::bench {

// A front end that answers every wait with Enter and keeps nothing.
class EnterPlatform final : public Platform {
 public:
  void show(const ScreenModel&, WaitReason) override {}
  Key nextKey() override { return namedKey(KeyType::enter); }
  void ring() override {}
  void finish(const ScreenModel&, const ProgramEnd&) override {}
};

// Draws the results of the notch 60 Hz design at 5 % on `console`; the screen then waits at
// its prompt as the program leaves it.
inline void drawNotchResults(Console& console, FileSystem& files) {
  Session session{console, {}, {}, files};
  DesignState& state = session.state;
  state.kind = FilterKind::notch;
  state.resistor1 = 2700;
  state.resistor2 = 2700;
  state.resistor3 = 1300;
  state.capacitor1 = 1e-6f;
  state.capacitor2 = 1e-6f;
  state.capacitor3 = 2e-6f;
  state.cutoff = 60;
  drawSchematic(session);
  showNotchResults(session);
}

}  // namespace tolvanek::bench
