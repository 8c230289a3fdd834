// The further figures against closed forms: a single RC section's step response and its
// ln 9 tau rise (or fall), a balanced twin T's band of 4 f0 with Q 1/4 and its edges at
// f0 (sqrt 5 -+ 2) with -45 and +45 degrees, and the complex-frequency gain against the
// two-port's at j w.

#include "command/network/extra_figures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace tolvanek {
namespace {

Circuit circuit(long double sourceOhms, std::optional<long double> loadOhms,
                long double loadFarads) {
  return {true, sourceOhms, loadOhms, loadFarads};
}

TEST(ExtraFigures, GainAtAComplexFrequencyIsTheTwoPortsOnTheAxis) {
  const DesignParts designs[] = {
      {FilterKind::lowPass, 1600, 0, 0, 1e-7},
      {FilterKind::highPass, 2200, 0, 0, 4.7e-8},
      {FilterKind::bandPass, 3300, 150000, 0, 1e-8, 1e-6},
      {FilterKind::notch, 2700, 2740, 1300, 1e-6, 1.02e-6, 2e-6},
  };
  const Circuit circuits[] = {
      {}, circuit(1000, std::nullopt, 0), circuit(0, 10000, 20e-9), circuit(600, 47000, 1e-9)};
  for (DesignParts d : designs) {
    for (const Circuit& c : circuits) {
      d.circuit = c;
      SCOPED_TRACE(::testing::Message()
                   << nameOf(d.kind) << " source " << static_cast<double>(c.sourceOhms));
      for (long double hertz = 1; hertz < 1e6; hertz *= 3.1L) {
        const Complex expected = responseAt(d, hertz);
        const Complex got = gainAtS(d, Complex(0, kTwoPiLong * hertz));
        EXPECT_LT(std::abs(got - expected), 1e-15L * std::max(1.0L, std::abs(expected)));
      }
    }
  }
}

// One RC section in its circuit stays first order: the low pass rises to its DC gain and the
// high pass (without a load capacitance) jumps to its high-frequency gain, each with one tau.
struct FirstOrder {
  DesignParts parts;
  long double tau;    // seconds
  long double level;  // the final value (low pass) or the jump (high pass)
};

std::vector<FirstOrder> firstOrderCases() {
  const long double r = 1600, c = 1e-7;
  std::vector<FirstOrder> cases;
  const auto add = [&](FilterKind kind, Circuit around, long double tau, long double level) {
    DesignParts d{kind, static_cast<double>(r), 0, 0, static_cast<double>(c)};
    d.circuit = around;
    cases.push_back({d, tau, level});
  };
  add(FilterKind::lowPass, {}, r * c, 1);
  // The source adds to R1, the load divides, and its capacitance adds to C1.
  const long double thevenin = (1000 + r) * 10000 / (1000 + r + 10000);
  add(FilterKind::lowPass, circuit(1000, 10000, 20e-9), thevenin * (c + 20e-9),
      10000 / (1000 + r + 10000));
  add(FilterKind::highPass, {}, r * c, 1);
  const long double shunt = r * 10000 / (r + 10000);
  add(FilterKind::highPass, circuit(1000, 10000, 0), (1000 + shunt) * c, shunt / (1000 + shunt));
  return cases;
}

TEST(ExtraFigures, FirstOrderStepAndItsTimeAreTheClosedForms) {
  for (const FirstOrder& f : firstOrderCases()) {
    SCOPED_TRACE(::testing::Message()
                 << nameOf(f.parts.kind) << " tau " << static_cast<double>(f.tau));
    const bool rising = f.parts.kind == FilterKind::lowPass;
    for (const long double share : {0.01L, 0.3L, 1.0L, 2.5L, 9.0L}) {
      const long double t = share * f.tau;
      const long double decay = std::exp(-t / f.tau);
      const long double expected = f.level * (rising ? 1 - decay : decay);
      EXPECT_NEAR(static_cast<double>(stepResponse(f.parts, t)), static_cast<double>(expected),
                  1e-11);
    }
    const std::vector<std::optional<long double>> extra = extraFiguresOf(f.parts);
    ASSERT_EQ(extra.size(), 2u);
    ASSERT_TRUE(extra[1]);
    EXPECT_NEAR(static_cast<double>(*extra[1] / (std::log(9.0L) * f.tau)), 1, 1e-9);
    // The cutoff lies where the section's own phase is 45 degrees off its passband's.
    ASSERT_TRUE(extra[0]);
    EXPECT_NEAR(static_cast<double>(*extra[0]), rising ? -45 : 45, 1e-9);
  }
}

TEST(ExtraFigures, BalancedTwinTHasABandOfFourTimesItsNull) {
  // H = (1 - x^2) / (1 - x^2 + 4 j x), x = w R C: half power where |1 - x^2| = 4 x.
  const double r = 10000, c = 1e-7;
  const DesignParts d{FilterKind::notch, r, r, r / 2, c, c, 2 * c};
  const long double f0 = rcCutoffHz(r, c);
  const std::vector<std::optional<long double>> extra = extraFiguresOf(d);
  const long double expected[] = {
      f0 * (std::sqrt(5.0L) - 2), f0 * (std::sqrt(5.0L) + 2), 4 * f0, 0.25L, -45, 45};
  ASSERT_EQ(extra.size(), std::size(expected));
  for (std::size_t i = 0; i < extra.size(); ++i) {
    SCOPED_TRACE(networkOf(d.kind).extraFigures[i].key);
    ASSERT_TRUE(extra[i]);
    EXPECT_NEAR(static_cast<double>(*extra[i] / expected[i]), 1, 1e-12);
  }
}

TEST(ExtraFigures, NotchWithoutABandHasNone) {
  // R3 a hundred times and C3 a hundredth of their balanced values leave a dip far shallower than 3
  // dB.
  const double r = 10000, c = 1e-7;
  DesignParts shallow{FilterKind::notch, r, r, 50 * r, c, c, c / 50};
  std::array<long double, 2> own{};
  networkOf(shallow.kind).figuresOf(shallow, std::span(own));
  ASSERT_GT(own[1], kHalfPowerDb);
  for (const auto& value : extraFiguresOf(shallow)) EXPECT_FALSE(value);
}

}  // namespace
}  // namespace tolvanek
