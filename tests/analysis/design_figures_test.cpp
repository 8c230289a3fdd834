// Each kind's figures from its parts, against ngspice's AC analysis of the same parts, against
// the figures measured on the circuits of the panel's designs, and the quick notch search
// against the command's own scan.

#include <gtest/gtest.h>

#include <cmath>

#include "command/analysis/design_spread.h"
#include "command/network/twin_t_notch.h"
#include "spice_oracle.h"

namespace tolvanek {
namespace {

std::vector<double> figuresOf(const DesignParts& d) {
  const SpreadModel model = spreadModelOf(d, 0, 0);
  std::vector<double> values, figures(model.figures.size());
  for (const auto& part : model.parts) values.push_back(part.nominal);
  model.evaluate(values, figures);
  return figures;
}

struct MeasuredCase {
  const char* name;
  DesignParts parts;
  std::vector<double> figures;  // as measured on the circuit, to the digits given
  std::vector<double> within;
};

TEST(DesignFigures, GivesTheFiguresOfTheCircuits) {
  const MeasuredCase cases[] = {
      {"low pass 1.6 K .1 uf", {FilterKind::lowPass, 1600, 0, 0, 1e-7}, {994.72}, {0.005}},
      {"band pass 316 3.16 K",
       {FilterKind::bandPass, 316, 3160, 0, 1e-7, 1e-6},
       {45.01, 5636, -0.91},
       {0.005, 0.5, 0.005}},
      {"band pass 8.2 K 8.2 K",
       {FilterKind::bandPass, 8200, 8200, 0, 1e-9, 1e-6},
       {9.70, 38847, -6.0},
       {0.005, 0.5, 0.05}},
      {"notch 2.7 K 1.3 K",
       {FilterKind::notch, 2700, 2700, 1300, 1e-6, 1e-6, 2e-6},
       {59.51, -46.65},
       {0.005, 0.005}},
  };
  for (const MeasuredCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto figures = figuresOf(c.parts);
    for (std::size_t i = 0; i < c.figures.size(); ++i) {
      EXPECT_NEAR(figures[i], c.figures[i], c.within[i]) << i;
    }
  }
}

TEST(DesignFigures, AgreesWithTheSpiceAnalysis) {
  testing::SpiceOracle spice;
  const DesignParts designs[] = {
      {FilterKind::lowPass, 12000, 0, 0, 1e-11},
      {FilterKind::bandPass, 1500, 1500, 0, 1e-7, 1e-7},
      {FilterKind::bandPass, 316, 3160, 0, 1e-7, 1e-6},
      {FilterKind::notch, 3160, 3160, 1580, 1e-6, 1e-6, 2e-6},  // an exact null
      {FilterKind::notch, 2700, 2900, 1300, 1.1e-6, 0.9e-6, 2e-6},
      {FilterKind::notch, 330, 300, 180, 1e-9, 1e-9, 2.2e-9},
  };
  for (const DesignParts& d : designs) {
    const auto ours = figuresOf(d);
    const auto theirs = spice.figuresOf(d, ours);
    SCOPED_TRACE(::testing::Message() << "design " << &d - designs);
    EXPECT_NEAR(ours[0], theirs[0], 1e-6 * theirs[0]);
    if (d.kind == FilterKind::bandPass) {
      EXPECT_NEAR(ours[1], theirs[1], 1e-6 * theirs[1]);
      EXPECT_NEAR(ours[2], theirs[2], 1e-6);
    }
    if (d.kind == FilterKind::notch && ours[1] > -150) {  // deeper is rounding noise
      EXPECT_NEAR(ours[1], theirs[1], 0.01);
    }
  }
}

TEST(QuickNotch, FindsTheMinimumTheScanFinds) {
  const TwinTParts designs[] = {
      {2700, 2700, 1300, 1e-6, 1e-6, 2e-6},
      {2700, 2900, 1300, 1.1e-6, 0.9e-6, 2e-6},
      {2565, 2835, 1365, 0.9e-6, 1.1e-6, 1.8e-6},  // a corner at 5 % and 10 %
      {330, 300, 180, 1e-9, 1e-9, 2.2e-9},
      {3160, 3160, 1580, 1e-6, 1e-6, 2e-6},  // an exact null: only its place is defined
  };
  for (const TwinTParts& parts : designs) {
    SCOPED_TRACE(::testing::Message() << "R1 " << parts.r1 << " R2 " << parts.r2);
    const NotchResponse quick = quickNotchResponse(parts), scanned = notchResponse(parts);
    const double hertz = static_cast<double>(scanned.notchHz);
    EXPECT_NEAR(static_cast<double>(quick.notchHz), hertz, 1e-9 * hertz);
    if (scanned.depthDb > -150) {
      EXPECT_NEAR(static_cast<double>(quick.depthDb), static_cast<double>(scanned.depthDb), 1e-6);
    }
  }
}

}  // namespace
}  // namespace tolvanek
