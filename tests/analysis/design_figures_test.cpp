// Each kind's figures from its parts, against ngspice's AC analysis of the same parts, against
// the figures measured on the circuits of the panel's designs, and the quick notch search
// against the command's own scan.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "command/analysis/design_spread.h"
#include "command/network/twin_t_notch.h"
#include "spice_oracle.h"

namespace tolvanek {
namespace {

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

// Each kind between a source and a load, against ngspice's analysis of the same parts with the
// source and the load in its netlist: frequencies to 1e-6 relative, gains to 1e-4 dB.
TEST(DesignFigures, LoadedFiguresAgreeWithTheSpiceAnalysis) {
  testing::SpiceOracle spice;
  const auto circuit = [](long double source, std::optional<long double> load, long double farads) {
    return Circuit{true, source, load, farads};
  };
  struct LoadedCase {
    const char* name;
    DesignParts parts;
  };
  const LoadedCase cases[] = {
      {"low pass, 1 k source into 10 k and 20 p",
       {FilterKind::lowPass, 1580, 0, 0, 1e-8, 0, 0, circuit(1000, 10000, 20e-12)}},
      {"low pass into a capacitance alone",
       {FilterKind::lowPass, 158, 0, 0, 1e-7, 0, 0, circuit(0, std::nullopt, 47e-9)}},
      {"high pass, source and resistive load",
       {FilterKind::highPass, 1580, 0, 0, 1e-7, 0, 0, circuit(300, 2000, 0)}},
      {"high pass whose load capacitance makes a peak",
       {FilterKind::highPass, 1580, 0, 0, 1e-7, 0, 0, circuit(300, std::nullopt, 10e-9)}},
      {"band pass, 50 source into 10 k and 1 n",
       {FilterKind::bandPass, 316, 3160, 0, 1e-7, 1e-6, 0, circuit(50, 10000, 1e-9)}},
      {"band pass, the source alone",
       {FilterKind::bandPass, 1500, 1500, 0, 1e-7, 1e-7, 0, circuit(2200, std::nullopt, 0)}},
      {"notch, unbalanced, 600 source into 47 k",
       {FilterKind::notch, 2700, 2900, 1300, 1.1e-6, 0.9e-6, 2e-6, circuit(600, 47000, 0)}},
      {"notch, 100 source into 20 k and 100 p",
       {FilterKind::notch, 330, 300, 180, 1e-9, 1e-9, 2.2e-9, circuit(100, 20000, 100e-12)}},
  };
  for (const LoadedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DesignParts& d = c.parts;
    const LoadedFigures loaded = loadedFiguresOf(d);
    const auto ours = figuresOf(d);
    std::vector<double> theirs;
    try {
      theirs = spice.loadedFiguresOf(d, ours, static_cast<double>(loaded.passbandHz));
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << ": ours " << ours[0] << ", passband at " << loaded.passbandHz;
      continue;
    }
    EXPECT_NEAR(ours[0], theirs[0], 1e-6 * theirs[0]);
    switch (d.kind) {
      case FilterKind::lowPass:
      case FilterKind::highPass:
        EXPECT_NEAR(static_cast<double>(loaded.passbandGainDb), theirs[1], 1e-4);
        break;
      case FilterKind::bandPass:
        EXPECT_NEAR(ours[1], theirs[1], 1e-6 * theirs[1]);
        EXPECT_NEAR(ours[2], theirs[2], 1e-4);
        EXPECT_NEAR(static_cast<double>(loaded.passbandGainDb), theirs[2], 1e-4);
        break;
      case FilterKind::notch:
        EXPECT_NEAR(ours[1], theirs[1], 0.01);
        EXPECT_NEAR(static_cast<double>(loaded.passbandGainDb), theirs[2], 1e-4);
        break;
    }
    // The circuit moves each of them off the network's own figures (the notch's minimum, near
    // its transmission zero, hardly: its passband).
    const auto own = figuresOf(DesignParts{d.kind, d.r1, d.r2, d.r3, d.c1, d.c2, d.c3});
    if (d.kind == FilterKind::notch) {
      EXPECT_LT(loaded.passbandGainDb, -1e-3);
    } else {
      EXPECT_GT(std::fabs(ours[0] / own[0] - 1), 1e-4);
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

// The notch as the whole grid finds it: every one of the 201 points of the scan, then the
// same golden-section search between the neighbours of the lowest.
NotchResponse scannedNotch(const TwinTParts& parts) {
  const auto squared = [&](long double hertz) { return std::norm(twinTGain(parts, hertz)); };
  const long double centre = std::log(rcCutoffHz(parts.r1, parts.c1));
  const long double span = std::log(10.0L), step = 2 * span / 200;
  int best = 0;
  long double bestGain = squared(std::exp(centre - span));
  for (int i = 1; i <= 200; ++i) {
    const long double gain = squared(std::exp(centre - span + i * step));
    if (gain < bestGain) bestGain = gain, best = i;
  }
  long double low = centre - span + (best - 1) * step, high = centre - span + (best + 1) * step;
  const long double ratio = (std::sqrt(5.0L) - 1) / 2;
  long double x1 = high - ratio * (high - low), x2 = low + ratio * (high - low);
  long double f1 = squared(std::exp(x1)), f2 = squared(std::exp(x2));
  while (high - low > 1e-13L) {
    if (f1 < f2) {
      high = x2, x2 = x1, f2 = f1, x1 = high - ratio * (high - low), f1 = squared(std::exp(x1));
    } else {
      low = x1, x1 = x2, f1 = f2, x2 = low + ratio * (high - low), f2 = squared(std::exp(x2));
    }
  }
  const long double hertz = std::exp((low + high) / 2);
  return {hertz, decibelsOf(std::abs(twinTGain(parts, hertz)))};
}

// The command's notch walks the grid from the quick minimum instead of scanning all of it; it
// must land on the very point the whole scan does, to the last bit, for balanced networks,
// the corners of every tolerance and parts drawn far off balance.
TEST(Notch, WalksToThePointTheWholeScanFinds) {
  std::mt19937_64 random(20261225);
  std::uniform_real_distribution<double> spread(-0.4, 0.4), decade(0, 6);
  std::vector<TwinTParts> designs;
  for (double farads : {1e-9, 1e-8, 1e-7, 1e-6, 1e-5}) {
    for (double ohms = 100; ohms <= 1e6; ohms *= 1.37) {
      designs.push_back({ohms, ohms, ohms / 2, farads, farads, 2 * farads});  // an exact null
    }
  }
  for (int i = 0; i < 20000; ++i) {
    const double ohms = 100 * std::pow(10.0, decade(random)),
                 farads = 1e-9 * std::pow(10.0, decade(random) / 1.5);
    const double wide = i % 2 == 0 ? 0.25 : 1;  // half near balance, half far from it
    const auto off = [&] { return 1 + wide * spread(random); };
    designs.push_back({ohms * off(), ohms * off(), ohms / 2 * off(), farads * off(), farads * off(),
                       2 * farads * off()});
  }
  int differing = 0;
  for (const TwinTParts& parts : designs) {
    const NotchResponse walked = notchResponse(parts), scanned = scannedNotch(parts);
    const bool same = walked.notchHz == scanned.notchHz &&
                      (walked.depthDb == scanned.depthDb ||
                       (std::isnan(walked.depthDb) && std::isnan(scanned.depthDb)));
    if (!same && ++differing <= 5) {
      ADD_FAILURE() << "R1 " << parts.r1 << " R2 " << parts.r2 << " R3 " << parts.r3 << " C1 "
                    << parts.c1 << " C2 " << parts.c2 << " C3 " << parts.c3 << ": walked "
                    << static_cast<double>(walked.notchHz) << " Hz, scanned "
                    << static_cast<double>(scanned.notchHz) << " Hz";
    }
  }
  EXPECT_EQ(differing, 0) << "of " << designs.size();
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
