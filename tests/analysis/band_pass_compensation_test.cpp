// The loading-corrected band pass: exact edges where a solution exists, the smallest ratio where
// none does, and ngspice's edges of the exact values.

#include "command/analysis/band_pass_compensation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "command/analysis/design_spread.h"
#include "command/network/band_pass.h"
#include "spice_oracle.h"

namespace tolvanek {
namespace {

struct CompensationCase {
  double lower, upper;  // hertz
  double c1, c2;        // the ladder's capacitors for the upper and the lower cutoff
};

const CompensationCase kSolvable[] = {
    {50, 5000, 1e-7, 1e-6},   {200, 10000, 1e-7, 1e-7},
    {10, 100, 1e-6, 1e-6},  // just above the smallest ratio for equal capacitors, 9.9
    {2e6, 1e8, 5e-12, 1e-11}, {0.1, 1000, 1e-7, 1e-4},
};

TEST(Compensation, PutsTheLoadedEdgesOnTheRequest) {
  testing::SpiceOracle spice;
  for (const CompensationCase& c : kSolvable) {
    SCOPED_TRACE(::testing::Message() << c.lower << " to " << c.upper);
    const auto solved = compensateBandPass(c.lower, c.upper, c.c1, c.c2);
    ASSERT_TRUE(solved.has_value());
    const BandPassResponse figures = bandPassResponse({solved->r1, c.c1, solved->r2, c.c2});
    EXPECT_NEAR(static_cast<double>(figures.lowerHz), c.lower, 1e-9 * c.lower);
    EXPECT_NEAR(static_cast<double>(figures.upperHz), c.upper, 1e-9 * c.upper);
    // The R1/C1 section stays the faster one.
    EXPECT_LT(solved->r1 * c.c1, solved->r2 * c.c2);
    const DesignParts parts{FilterKind::bandPass, solved->r1, solved->r2, 0, c.c1, c.c2};
    const auto measured = spice.figuresOf(parts, {c.lower, c.upper});
    EXPECT_NEAR(measured[0], c.lower, 1e-6 * c.lower);
    EXPECT_NEAR(measured[1], c.upper, 1e-6 * c.upper);
  }
}

// Between a source and a load the edges land on the request as ngspice measures them with the
// source and the load in its netlist; a load that leaves no solution gives none.
TEST(Compensation, PutsTheEdgesInTheCircuitOnTheRequest) {
  testing::SpiceOracle spice;
  const struct {
    CompensationCase design;
    Circuit circuit;
  } cases[] = {
      {{50, 5000, 1e-7, 1e-6}, {true, 50, 10000, 1e-9}},
      {{300, 3400, 1e-8, 1e-8}, {true, 600, 47000, 0}},
      {{20, 20000, 1e-7, 1e-6}, {true, 0, std::nullopt, 20e-12}},
      {{1000, 100000, 1e-9, 1e-8}, {true, 1000, std::nullopt, 0}},
      // Newton's method from the unloaded solution finds nothing for these; the closed form of
      // the loaded network does.
      {{50, 5000, 1e-8, 1e-8}, {true, 50, 10000, 1e-9}},
      {{50, 5000, 1e-6, 1e-6}, {true, 50, 10000, 1e-9}},
  };
  for (const auto& c : cases) {
    const CompensationCase& d = c.design;
    SCOPED_TRACE(::testing::Message() << d.lower << " to " << d.upper);
    const auto solved = compensateBandPassIn(d.lower, d.upper, d.c1, d.c2, c.circuit);
    if (!solved) {
      ADD_FAILURE() << "no solution";
      continue;
    }
    const DesignParts parts{
        FilterKind::bandPass, solved->r1, solved->r2, 0, d.c1, d.c2, 0, c.circuit};
    const LoadedFigures loaded = loadedFiguresOf(parts);
    EXPECT_NEAR(static_cast<double>(loaded.values[0]), d.lower, 1e-9 * d.lower);
    EXPECT_NEAR(static_cast<double>(loaded.values[1]), d.upper, 1e-9 * d.upper);
    const auto measured =
        spice.loadedFiguresOf(parts, {d.lower, d.upper}, static_cast<double>(loaded.passbandHz));
    EXPECT_NEAR(measured[0], d.lower, 1e-6 * d.lower);
    EXPECT_NEAR(measured[1], d.upper, 1e-6 * d.upper);
  }
  // A 100 ohm load across a 50 k source leaves the band far below the request.
  EXPECT_FALSE(compensateBandPassIn(50, 5000, 1e-7, 1e-6, {true, 50000, 100, 0}));
}

TEST(Compensation, SaysWhereNoSolutionExists) {
  // With C2 = 10 C1 the smallest ratio is 23 + sqrt(528), about 45.98.
  const double smallest = smallestCompensableRatio(1e-7, 1e-6);
  EXPECT_NEAR(smallest, 23 + std::sqrt(528.0), 1e-12);
  EXPECT_FALSE(compensateBandPass(100, 100 * smallest * (1 - 1e-9), 1e-7, 1e-6));
  EXPECT_TRUE(compensateBandPass(100, 100 * smallest * (1 + 1e-9), 1e-7, 1e-6));
  // Never below 3 + 2 sqrt 2, however small C2 is.
  EXPECT_NEAR(smallestCompensableRatio(1, 1e-12), 3 + 2 * std::sqrt(2.0), 1e-9);
  EXPECT_FALSE(compensateBandPass(1000, 1001, 1e-7, 1e-7));
  // 20 Hz to 20 kHz gets 1000 pF and 1 uf from the ladder: a ratio of 1000 is far too small.
  EXPECT_FALSE(compensateBandPass(20, 20000, 1e-9, 1e-6));
  EXPECT_GT(smallestCompensableRatio(1e-9, 1e-6), 4000);
  EXPECT_FALSE(compensateBandPass(1000, 5000, 1e-7, 1e-12));
  EXPECT_FALSE(compensateBandPass(5000, 1000, 1e-7, 1e-7));
}

}  // namespace
}  // namespace tolvanek
