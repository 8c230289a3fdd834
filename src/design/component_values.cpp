// The calculation stages: capacitors from the ladder, resistor targets from the cutoff, and the
// standard values from the table the tolerance selects.

#include "design/component_values.h"

#include <algorithm>
#include <array>

#include "console/single_precision.h"
#include "design/design_stages.h"

namespace tolvanek {
namespace {

struct LadderStep {
  float highestFrequency;  // hertz, inclusive
  float capacitor;         // farads
};

// The steps are not even decades: 100 at 1 Hz and at 10 kHz, 10 at 100 Hz, 100 kHz and 1 MHz.
constexpr std::array<LadderStep, 6> kLadder{{{1.0f, 1e-4f},
                                             {100.0f, 1e-6f},
                                             {10000.0f, 1e-7f},
                                             {100000.0f, 1e-9f},
                                             {1000000.0f, 1e-10f},
                                             {10000000.0f, 1e-11f}}};
constexpr float kTopCapacitor = 5e-12f;

// The twin-T notch: R3 is half of R1's target and C3 twice C1.
constexpr float kNotchFactor = 2.0f;

// Every calculation starts the same way: nothing at all after an M at the entry, otherwise
// the notice while the table is searched.
bool startCalculation(Session& session) {
  if (session.aborted()) return false;
  showComputingNotice(session);
  return true;
}

}  // namespace

void showComputingNotice(Session& session) {
  Console& console = session.console;
  console.clearScreen();
  console.moveCursor(12, 32);
  console.putLine("COMPUTING VALUES");
}

float chooseCapacitor(float frequency) {
  for (const LadderStep& step : kLadder) {
    if (frequency <= step.highestFrequency) return step.capacitor;
  }
  return kTopCapacitor;
}

std::vector<float> ladderCapacitors() {
  std::vector<float> values{kTopCapacitor};
  for (const LadderStep& step : kLadder) values.push_back(step.capacitor);
  std::sort(values.begin(), values.end());
  return values;
}

long double resistorTargetFor(float capacitor, float frequency) {
  const long double product = static_cast<long double>(capacitor) * frequency;
  return static_cast<long double>(rcConstant) / product;
}

ResistorTable chooseResistorTable(float tolerance) {
  if (tolerance == 1) return ResistorTable::onePercent;
  if (tolerance == 5) return ResistorTable::fivePercent;
  if (tolerance == 10) return ResistorTable::tenPercent;
  return ResistorTable::onePercent;
}

namespace {

void placeLowHighPassTargets(DesignState& state) {
  state.capacitor1 = chooseCapacitor(state.cutoff);
  state.resistorTarget1 = toSingle(resistorTargetFor(state.capacitor1, state.cutoff));
}

void placeBandPassTargets(DesignState& state) {
  // C1 and R1 belong to the upper cutoff, C2 and R2 to the lower one.
  state.capacitor1 = chooseCapacitor(state.upperCutoff);
  state.capacitor2 = chooseCapacitor(state.lowerCutoff);
  state.resistorTarget1 = toSingle(resistorTargetFor(state.capacitor1, state.upperCutoff));
  state.resistorTarget2 = toSingle(resistorTargetFor(state.capacitor2, state.lowerCutoff));
}

void placeNotchTargets(DesignState& state) {
  state.capacitor1 = chooseCapacitor(state.cutoff);
  state.resistorTarget1 = toSingle(resistorTargetFor(state.capacitor1, state.cutoff));
  // Halves the stored single, not a recomputation from the frequency.
  state.resistorTarget3 = toSingle(static_cast<long double>(state.resistorTarget1) / kNotchFactor);
  state.capacitor3 = toSingle(static_cast<long double>(state.capacitor1) * kNotchFactor);
}

constexpr ResistorPair kLowHighPassResistors[] = {
    {&DesignState::resistorTarget1, &DesignState::resistor1}};
constexpr ResistorPair kBandPassResistors[] = {
    {&DesignState::resistorTarget1, &DesignState::resistor1},
    {&DesignState::resistorTarget2, &DesignState::resistor2}};
constexpr ResistorPair kNotchResistors[] = {
    {&DesignState::resistorTarget1, &DesignState::resistor1},
    {&DesignState::resistorTarget3, &DesignState::resistor3}};

// A pass of the screens: the notice, the targets, the lookup with its notice.
void computeOnScreen(Session& session, FilterKind kind) {
  if (!startCalculation(session)) return;
  const KindCalculation& calculation = calculationOf(kind);
  calculation.placeTargets(session.state);
  lookupStandardResistors(session, chooseResistorTable(session.state.tolerance),
                          calculation.resistors);
}

}  // namespace

const KindCalculation& calculationOf(FilterKind kind) {
  static const KindCalculation lowHighPass{placeLowHighPassTargets, kLowHighPassResistors};
  static const KindCalculation bandPass{placeBandPassTargets, kBandPassResistors};
  static const KindCalculation notch{placeNotchTargets, kNotchResistors};
  switch (kind) {
    case FilterKind::bandPass:
      return bandPass;
    case FilterKind::notch:
      return notch;
    case FilterKind::lowPass:
    case FilterKind::highPass:
      break;
  }
  return lowHighPass;
}

bool calculateParts(FilterKind kind, DesignState& state, FileSystem& files,
                    const std::filesystem::path& driveC) {
  const KindCalculation& calculation = calculationOf(kind);
  calculation.placeTargets(state);
  return findStandardResistors(files, driveC, chooseResistorTable(state.tolerance), state,
                               calculation.resistors);
}

void computeLowHighPass(Session& session) {
  computeOnScreen(session, FilterKind::lowPass);
}

void computeBandPass(Session& session) {
  computeOnScreen(session, FilterKind::bandPass);
}

void computeNotch(Session& session) {
  computeOnScreen(session, FilterKind::notch);
}

}  // namespace tolvanek
