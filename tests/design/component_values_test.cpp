// Component values: the capacitor ladder, the resistor targets, the table the tolerance selects
// and the three calculation stages.

#include "design/component_values.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <ostream>

#include "console/single_precision.h"
#include "design/design_stages.h"
#include "platform/files/host_file_system.h"
#include "support/fake_platform.h"
#include "support/screen_text.h"
#include "table_folder.h"

namespace tolvanek {
namespace {

using testing::FakePlatform;
using testing::TableFolder;

// Checks the choice of capacitors, resistor targets and tables, and the three calculations that
// use them. The choices are tested as plain functions. The calculations run on a CalculationRun: a
// test sets the cutoffs and tolerance in session.state, calls one compute function and reads the
// results from the same state. Where the last bit of a single matters, bit patterns are compared,
// so that a different order of rounding shows up.
std::uint32_t bitsOf(float value) {
  return std::bit_cast<std::uint32_t>(value);
}
float fromBits(std::uint32_t bits) {
  return std::bit_cast<float>(bits);
}
// Steps to the next single upwards, as twice a positive value lies above it. Zero would be
// returned unchanged, but the callers pass 1 or more.
float justAbove(float value) {
  return std::nextafter(value, 2 * value);
}

TEST(ComponentConstants, AreTheNearestSingles) {
  // This pattern is the single nearest to 0.159, the constant from which the targets of the ladder
  // follow: 0.159 divided by capacitor times frequency.
  EXPECT_EQ(bitsOf(rcConstant), 0x3E22D0E5u);
}

// One frequency of the ladder: the capacitor (as its single bit pattern) and the stored target.
struct LadderCase {
  float frequency;
  std::uint32_t capacitorBits;
  float target;
};

void PrintTo(const LadderCase& c, std::ostream* out) {
  *out << c.frequency << " Hz";
}

class Ladder : public ::testing::TestWithParam<LadderCase> {};

TEST_P(Ladder, GivesTheCapacitorAndTheTarget) {
  const LadderCase& c = GetParam();
  const float capacitor = chooseCapacitor(c.frequency);
  EXPECT_EQ(bitsOf(capacitor), c.capacitorBits);
  // The target is rounded to a single before the comparison, since that is the form in which the
  // state stores it. A failure prints it in hexadecimal, where one wrong last bit can be seen.
  const float target = toSingle(resistorTargetFor(capacitor, c.frequency));
  EXPECT_EQ(target, c.target) << std::hexfloat << target;
}

// A frequency at a limit still gets the larger capacitor, and the next single above it the smaller
// one. At 100 Hz the capacitor is 1e-6 and the target 0.159 / (1e-6 * 100) = 1590; one step higher
// it is 1e-7 and the target jumps to just under 15900. The targets are exact singles, so a change
// in how the division is rounded fails here.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, Ladder,
    ::testing::Values(LadderCase{0.1f, 0x38D1B717, 15900.0f}, LadderCase{1.0f, 0x38D1B717, 1590.0f},
                      LadderCase{justAbove(1.0f), 0x358637BD, 158999.96875f},
                      LadderCase{100.0f, 0x358637BD, 1590.0f},
                      LadderCase{justAbove(100.0f), 0x33D6BF95, 15899.998046875f},
                      // 1e-7 is not exact in single precision: the target is just under 1590.
                      LadderCase{1000.0f, 0x33D6BF95, fromBits(0x44C6BFFF)},
                      LadderCase{10000.0f, 0x33D6BF95, 159.0f},
                      LadderCase{justAbove(10000.0f), 0x3089705F, 15899.998046875f},
                      LadderCase{20000.0f, 0x3089705F, 7950.0f},
                      LadderCase{100000.0f, 0x3089705F, 1590.0f},
                      LadderCase{justAbove(100000.0f), 0x2EDBE6FF, 15899.998046875f},
                      LadderCase{1000000.0f, 0x2EDBE6FF, 1589.9998779296875f},
                      LadderCase{justAbove(1000000.0f), 0x2D2FEBFF, 15899.998046875f},
                      LadderCase{10000000.0f, 0x2D2FEBFF, 1590.0f},
                      LadderCase{10000001.0f, 0x2CAFEBFF, 3179.99951171875f},
                      LadderCase{112000000.0f, 0x2CAFEBFF, 283.9285583496094f}));

TEST(ResistorTable, ToleranceSelectsTheTable) {
  const struct {
    float tolerance;
    ResistorTable table;
  } cases[] = {{1, ResistorTable::onePercent},   {5, ResistorTable::fivePercent},
               {10, ResistorTable::tenPercent},  {0, ResistorTable::onePercent},
               {2, ResistorTable::onePercent},   {5.5f, ResistorTable::onePercent},
               {100, ResistorTable::onePercent}, {-5, ResistorTable::onePercent}};
  // Only exactly 5 and exactly 10 select their own tables. Every other tolerance here, zero,
  // negative and 5.5 included, falls back to the one percent table.
  for (const auto& c : cases) EXPECT_EQ(chooseResistorTable(c.tolerance), c.table) << c.tolerance;
}

// A calculation after an accepted entry, on tables of our own: each table holds a value just
// above 1590 ohms that tells it apart, so the result shows which table was searched.
struct CalculationRun {
  CalculationRun() {
    // The other values serve the band-pass and notch tests: 300 and 3000 are nearest to 318 and
    // 3180, 150 and 70 to 159 and 79.5. The last value, 1e7, gives 3180 an upper neighbour,
    // without which the lookup would end in a notice.
    folder.write("1RESARY.DAT", {1, 70, 150, 300, 1591, 3000, 1e7});
    folder.write("5RESARY.DAT", {1, 70, 150, 300, 1592, 3000, 1e7});
    folder.write("10RESARY.DAT", {1, 70, 150, 300, 1593, 3000, 1e7});
    session.driveC = folder.driveC();
    console.setColors(15, 1);  // as the entry screen leaves them
  }
  TableFolder folder;
  FakePlatform platform;
  Console console{platform};
  HostFileSystem files;
  // Declared last because it is made from the console and the files. The drive folder is left
  // empty here and set in the constructor body.
  Session session{console, {}, {}, files};
};

TEST(Calculation, ToleranceChoosesTheTableSearched) {
  const struct {
    float tolerance;
    float resistor;
  } cases[] = {{1, 1591}, {0, 1591}, {7, 1591}, {5, 1592}, {10, 1593}};
  for (const auto& c : cases) {
    CalculationRun run;
    run.session.state.cutoff = 100;  // 1 uF: target exactly 1590 ohms
    run.session.state.tolerance = c.tolerance;
    computeLowHighPass(run.session);
    EXPECT_EQ(run.session.state.resistor1, c.resistor) << c.tolerance;
  }
}

TEST(Calculation, LowHighPassWritesOnlyItsFields) {
  CalculationRun run;
  DesignState& state = run.session.state;
  state.cutoff = 1000;
  state.tolerance = 5;
  computeLowHighPass(run.session);
  EXPECT_EQ(bitsOf(state.capacitor1), 0x33D6BF95u);
  // One step below 1590, because the single nearest to 1e-7 is not exact.
  EXPECT_EQ(bitsOf(state.resistorTarget1), 0x44C6BFFFu);
  EXPECT_EQ(state.resistor1, 1592);
  // These fields belong to the other designs and must keep the zeros they started with.
  for (float field : {state.capacitor2, state.capacitor3, state.resistorTarget2,
                      state.resistorTarget3, state.resistor2, state.resistor3}) {
    EXPECT_EQ(field, 0);
  }
}

TEST(Calculation, BandPassPairsC1R1WithTheUpperCutoff) {
  CalculationRun run;
  DesignState& state = run.session.state;
  state.lowerCutoff = 50;
  state.upperCutoff = 5000;
  state.tolerance = 1;
  computeBandPass(run.session);
  // The upper cutoff of 5000 gives 0.159 / (1e-7 * 5000) = 318 for the first pair, and the lower
  // one of 50 gives 0.159 / (1e-6 * 50) = 3180 for the second. Swapped pairs would fail on every
  // value below.
  EXPECT_EQ(state.capacitor1, 1e-7f);
  EXPECT_EQ(state.resistorTarget1, 318.0f);
  EXPECT_EQ(state.capacitor2, 1e-6f);
  EXPECT_EQ(state.resistorTarget2, 3180.0f);
  EXPECT_EQ(state.resistor1, 300);
  EXPECT_EQ(state.resistor2, 3000);
  EXPECT_EQ(state.capacitor3, 0);
  EXPECT_EQ(state.resistorTarget3, 0);
  EXPECT_EQ(state.resistor3, 0);
}

TEST(Calculation, NotchHalvesTheStoredTargetAndDoublesC1) {
  CalculationRun run;
  DesignState& state = run.session.state;
  state.cutoff = 10000;
  state.tolerance = 10;
  computeNotch(run.session);
  EXPECT_EQ(state.capacitor1, 1e-7f);
  EXPECT_EQ(state.capacitor3, 2 * 1e-7f);
  EXPECT_EQ(state.resistorTarget1, 159.0f);
  // Twice the capacitor at the same cutoff needs half the resistance, so 159 becomes 79.5.
  EXPECT_EQ(state.resistorTarget3, 79.5f);
  EXPECT_EQ(state.resistor1, 150);  // the second target, below the first, is found as well
  EXPECT_EQ(state.resistor3, 70);
  EXPECT_EQ(state.capacitor2, 0);
  EXPECT_EQ(state.resistorTarget2, 0);
  EXPECT_EQ(state.resistor2, 0);

  CalculationRun inexact;  // 1000 Hz: the halving is of the stored single 1589.99988
  inexact.session.state.cutoff = 1000;
  computeNotch(inexact.session);
  // Taking 0x00800000 from the pattern lowers the exponent by one and keeps the fraction, which
  // halves the single exactly: 1589.99988 becomes 794.99994.
  EXPECT_EQ(bitsOf(inexact.session.state.resistorTarget3), 0x44C6BFFFu - 0x00800000u);
}

TEST(Calculation, ShowsComputingValuesInTheEntryColours) {
  CalculationRun run;
  run.session.state.cutoff = 1000;
  computeLowHighPass(run.session);
  const ScreenModel& screen = run.console.screen();
  const std::uint8_t whiteOnBlue = makeAttribute(15, 1);
  for (int row = 1; row <= kTextRows; ++row) {
    EXPECT_TRUE(testing::allAttributes(screen, row, 1, kColumns, whiteOnBlue)) << row;
  }
  // The text starts at column 32 and is still there after the calculation, as a successful lookup
  // draws nothing over it.
  EXPECT_EQ(testing::rowText(screen, 12), std::string(31, ' ') + "COMPUTING VALUES");
  EXPECT_EQ(testing::rowText(screen, 11), "");
}

TEST(Calculation, AbortFlagLeavesEverythingAlone) {
  for (void (*calculation)(Session&) : {computeLowHighPass, computeBandPass, computeNotch}) {
    CalculationRun run;
    run.session.driveC = run.folder.driveC() / "nowhere";  // a table opened would fail
    run.session.state.abortFlag = kTrue;
    // Both kinds of cutoff are set, so that each of the three calculations would have something to
    // compute if it ignored the flag.
    run.session.state.cutoff = run.session.state.upperCutoff = 1000;
    run.session.state.lowerCutoff = 100;
    const ScreenModel before = run.console.screen();
    calculation(run.session);
    const DesignState& state = run.session.state;
    for (float field : {state.capacitor1, state.capacitor2, state.capacitor3, state.resistorTarget1,
                        state.resistorTarget2, state.resistorTarget3, state.resistor1,
                        state.resistor2, state.resistor3}) {
      EXPECT_EQ(field, 0);
    }
    EXPECT_EQ(run.console.screen().text, before.text);
  }
}

// The smallest cutoffs give targets far above every table value, and beyond the single range.
TEST(Calculation, TinyCutoffTargetsRoundToInfinityAndEndWithTheNotice) {
  CalculationRun run;
  run.platform.type("\n");
  // The capacitor for this cutoff is 1e-4, so the target is about 0.159 / 1e-44 = 1.59e43. The
  // largest single is about 3.4e38, so the stored target becomes infinity, and no table value lies
  // above that.
  run.session.state.cutoff = 1e-40f;
  computeLowHighPass(run.session);
  EXPECT_EQ(run.session.state.resistorTarget1, std::numeric_limits<float>::infinity());
  EXPECT_EQ(run.session.state.resistor1, 0);
  EXPECT_EQ(run.session.state.abortFlag, kTrue);
}

}  // namespace
}  // namespace tolvanek
