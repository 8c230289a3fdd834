// The responses against ngspice's AC analysis of the same parts, and against the figures
// measured on the circuits of the panel's designs.

#include "command/analysis/filter_response.h"

#include <gtest/gtest.h>

#include <cmath>

#include "command/analysis/design_spread.h"
#include "spice_oracle.h"

namespace tolvanek {
namespace {

std::vector<double> figuresOf(const DesignParts& d) {
  const SpreadModel model = spreadModelOf(d, 0, 0);
  std::vector<double> values, figures(model.figureNames.size());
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

TEST(FilterResponse, GivesTheFiguresOfTheCircuits) {
  const MeasuredCase cases[] = {
      {"low pass 1.6 K .1 uf", {AnalysedKind::lowPass, 1600, 0, 0, 1e-7}, {994.72}, {0.005}},
      {"band pass 316 3.16 K",
       {AnalysedKind::bandPass, 316, 3160, 0, 1e-7, 1e-6},
       {45.01, 5636, -0.91},
       {0.005, 0.5, 0.005}},
      {"band pass 8.2 K 8.2 K",
       {AnalysedKind::bandPass, 8200, 8200, 0, 1e-9, 1e-6},
       {9.70, 38847, -6.0},
       {0.005, 0.5, 0.05}},
      {"notch 2.7 K 1.3 K",
       {AnalysedKind::notch, 2700, 2700, 1300, 1e-6, 1e-6, 2e-6},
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

TEST(FilterResponse, AgreesWithTheSpiceAnalysis) {
  testing::SpiceOracle spice;
  const DesignParts designs[] = {
      {AnalysedKind::lowPass, 12000, 0, 0, 1e-11},
      {AnalysedKind::bandPass, 1500, 1500, 0, 1e-7, 1e-7},
      {AnalysedKind::bandPass, 316, 3160, 0, 1e-7, 1e-6},
      {AnalysedKind::notch, 3160, 3160, 1580, 1e-6, 1e-6, 2e-6},  // an exact null
      {AnalysedKind::notch, 2700, 2900, 1300, 1.1e-6, 0.9e-6, 2e-6},
      {AnalysedKind::notch, 330, 300, 180, 1e-9, 1e-9, 2.2e-9},
  };
  for (const DesignParts& d : designs) {
    const auto ours = figuresOf(d);
    const auto theirs = spice.figuresOf(d, ours);
    SCOPED_TRACE(::testing::Message() << "design " << &d - designs);
    EXPECT_NEAR(ours[0], theirs[0], 1e-6 * theirs[0]);
    if (d.kind == AnalysedKind::bandPass) {
      EXPECT_NEAR(ours[1], theirs[1], 1e-6 * theirs[1]);
      EXPECT_NEAR(ours[2], theirs[2], 1e-6);
    }
    if (d.kind == AnalysedKind::notch && ours[1] > -150) {  // deeper is rounding noise
      EXPECT_NEAR(ours[1], theirs[1], 0.01);
    }
  }
}

TEST(FilterResponse, MatchesTheNodalSolutionAtEveryFrequency) {
  // The band pass and the twin T solved node by node at a few frequencies.
  const BandPassParts b{316, 1e-7, 3160, 1e-6};
  const TwinTParts t{2700, 2900, 1300, 1.1e-6, 0.9e-6, 2e-6};
  for (double f : {1.0, 59.5, 1000.0, 1e5}) {
    SCOPED_TRACE(f);
    const std::complex<double> s(0, kTwoPi * f);
    // Band pass: node a between R1 and the capacitors, the output across R2.
    const std::complex<double> ya = 1 / b.r1 + s * b.c1 + 1.0 / (1.0 / (s * b.c2) + b.r2);
    const std::complex<double> va = (1 / b.r1) / ya;
    const std::complex<double> band = va * b.r2 / (b.r2 + 1.0 / (s * b.c2));
    EXPECT_LT(std::abs(bandPassResponse(b, f) - band), 1e-12);
    // Twin T: nodes a (resistors' junction), b (capacitors' junction) and the output, by
    // Cramer's rule on the three node equations.
    const std::complex<double> g1 = 1 / t.r1, g2 = 1 / t.r2, g3 = 1 / t.r3;
    const std::complex<double> y1 = s * t.c1, y2 = s * t.c2, y3 = s * t.c3;
    const std::complex<double> m[3][3] = {
        {g1 + g2 + y3, 0, -g2}, {0, y1 + y2 + g3, -y2}, {-g2, -y2, g2 + y2}};
    const std::complex<double> rhs[3] = {g1, y1, 0};
    const auto det = [](const std::complex<double> a[3][3]) {
      return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
             a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
             a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    std::complex<double> withRhs[3][3];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) withRhs[i][j] = j == 2 ? rhs[i] : m[i][j];
    }
    EXPECT_LT(std::abs(twinTResponse(t, f) - det(withRhs) / det(m)), 1e-12);
  }
}

}  // namespace
}  // namespace tolvanek
