// Each network's two-port against a nodal solution of its own netlist's elements, with and
// without a source resistance and a load: the chain matrices, the closed forms of the gains and
// the SPICE topology must all describe the same circuit.

#include "command/network/network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tolvanek {
namespace {

// A source of 1 V behind `sourceOhms` into node in, the network's elements, and a load of
// `loadOhms` (0: none) in parallel with `loadFarads` from out to ground: the voltage at out,
// by Gaussian elimination of the nodal equations.
Complex nodalGain(const DesignParts& parts, long double hertz, long double sourceOhms,
                  long double loadOhms, long double loadFarads) {
  const long double w = kTwoPiLong * hertz;
  struct Branch {
    std::string from, to;
    Complex admittance;
  };
  // The admittances are built from the netlist's node names and the part values alone, 1 / R or j
  // w C, so neither the chain matrices nor the closed gains have a share in this result.
  std::vector<Branch> branches;
  for (const SpiceElement& element : networkOf(parts.kind).spiceElements) {
    const double value = parts.*partField(element.part);
    branches.push_back({std::string(element.from), std::string(element.to),
                        isResistor(element.part) ? Complex(1 / static_cast<long double>(value))
                                                 : Complex(0, w * value)});
  }
  // With a source resistance the 1 V sits on an extra node and "in" becomes an unknown; without
  // one "in" itself is held at 1 V, since 1 / 0 could not be stamped.
  const std::string driven = sourceOhms > 0 ? "source" : "in";
  if (sourceOhms > 0) branches.push_back({"source", "in", 1 / sourceOhms});
  Complex load(0, w * loadFarads);
  if (loadOhms > 0) load += 1 / loadOhms;
  if (load != Complex(0)) branches.push_back({"out", "0", load});

  std::map<std::string, std::size_t> index;
  for (const Branch& b : branches) {
    for (const std::string& node : {b.from, b.to}) {
      // Ground and the driven node have known voltages, so they get no row. The others are
      // numbered from 0 in the order they first appear.
      if (node != "0" && node != driven && !index.count(node)) index.emplace(node, index.size());
    }
  }
  const std::size_t n = index.size();
  // Column n is the right-hand side of the equations.
  std::vector<std::vector<Complex>> a(n, std::vector<Complex>(n + 1, 0));
  // Adds one end of a branch to its node's current balance, so each branch is stamped twice with
  // its ends swapped. A resistor R from the driven node to out and a capacitor C from out to
  // ground give the single row (1 / R + j w C) v = 1 / R.
  const auto stamp = [&](const std::string& node, const std::string& other, Complex y) {
    if (!index.count(node)) return;
    const std::size_t row = index[node];
    a[row][row] += y;
    if (other == driven) a[row][n] += y;  // the driven node's 1 V on the right-hand side
    if (index.count(other)) a[row][index[other]] -= y;
  };
  for (const Branch& b : branches) {
    stamp(b.from, b.to, b.admittance);
    stamp(b.to, b.from, b.admittance);
  }
  // Gauss-Jordan elimination with partial pivoting: each column is cleared above and below its
  // pivot, so no back substitution is needed.
  for (std::size_t col = 0; col < n; ++col) {
    std::size_t pivot = col;
    for (std::size_t row = col + 1; row < n; ++row) {
      if (std::abs(a[row][col]) > std::abs(a[pivot][col])) pivot = row;
    }
    std::swap(a[col], a[pivot]);
    for (std::size_t row = 0; row < n; ++row) {
      if (row == col) continue;
      const Complex factor = a[row][col] / a[col][col];
      for (std::size_t k = col; k <= n; ++k) a[row][k] -= factor * a[col][k];
    }
  }
  // The swaps put each column's pivot on the diagonal, so this row now holds the voltage at out
  // alone. With 1 V driving, that voltage is the gain.
  const std::size_t out = index.at("out");
  return a[out][n] / a[out][out];
}

// The last notch has unequal arms, so R1 taken for R2 or C1 for C2 changes its gain; in the notch
// before it such a swap would not show.
const DesignParts kDesigns[] = {
    {FilterKind::lowPass, 1600, 0, 0, 1e-7},
    {FilterKind::highPass, 8200, 0, 0, 1e-9},
    {FilterKind::bandPass, 316, 3160, 0, 1e-7, 1e-6},
    {FilterKind::bandPass, 8200, 8200, 0, 1e-9, 1e-6},
    {FilterKind::notch, 2700, 2700, 1300, 1e-6, 1e-6, 2e-6},
    {FilterKind::notch, 2700, 2900, 1300, 1.1e-6, 0.9e-6, 2e-6},
};

TEST(Network, TwoPortWithNothingAroundItIsTheGainAndTheNetlist) {
  for (const DesignParts& d : kDesigns) {
    SCOPED_TRACE(::testing::Message() << nameOf(d.kind) << " R1 " << d.r1);
    const Network& network = networkOf(d.kind);
    const long double centre = rcCutoffHz(d.r1, d.c1);
    // Two decades either side of 1 / (2 pi R1 C1) in steps of 1.37 make 30 frequencies per design.
    for (long double hertz = centre / 100; hertz < centre * 100; hertz *= 1.37L) {
      const Complex own = network.gain(d, hertz);
      const Complex chained = gainBetween(network.twoPort(d, hertz), 0, 0);
      EXPECT_LT(std::abs(chained - own), 1e-12L) << static_cast<double>(hertz);
      EXPECT_LT(std::abs(nodalGain(d, hertz, 0, 0, 0) - own), 1e-12L) << static_cast<double>(hertz);
    }
  }
}

TEST(Network, TwoPortBetweenASourceAndALoadIsTheNodalSolution) {
  struct Around {
    long double sourceOhms, loadOhms, loadFarads;
  };
  // Source, resistive load and capacitive load come first one at a time and then together, so a
  // failure tells which term is at fault.
  const Around circuits[] = {{1000, 0, 0}, {0, 10000, 0}, {0, 0, 20e-12}, {1000, 10000, 20e-9}};
  for (const DesignParts& d : kDesigns) {
    const Network& network = networkOf(d.kind);
    const long double centre = rcCutoffHz(d.r1, d.c1);
    for (const Around& c : circuits) {
      SCOPED_TRACE(::testing::Message() << nameOf(d.kind) << " R1 " << d.r1 << " source "
                                        << static_cast<double>(c.sourceOhms) << " load "
                                        << static_cast<double>(c.loadOhms));
      for (long double hertz = centre / 100; hertz < centre * 100; hertz *= 1.37L) {
        // gainBetween takes the load as an admittance, where 0 means none, while nodalGain takes
        // ohms and farads.
        const Complex load(c.loadOhms > 0 ? 1 / c.loadOhms : 0, kTwoPiLong * hertz * c.loadFarads);
        const Complex chained = gainBetween(network.twoPort(d, hertz), c.sourceOhms, load);
        const Complex nodal = nodalGain(d, hertz, c.sourceOhms, c.loadOhms, c.loadFarads);
        EXPECT_LT(std::abs(chained - nodal), 1e-12L) << static_cast<double>(hertz);
      }
    }
  }
}

// A 1 kΩ source and a 10 kΩ load around a 1.6 kΩ, 100 nF low pass: the source adds to R1 and
// the load divides, 10 / 12.6 at DC with the corner at 1 / (2 pi (2.6 k || 10 k) C).
TEST(Network, SourceAndLoadMoveTheLowPassAsTheirTheveninSays) {
  const DesignParts d{FilterKind::lowPass, 1600, 0, 0, 1e-7};
  // One microhertz stands in for DC: the corner is near 771 Hz, so the capacitor's effect is far
  // below the tolerance. The 1e-4 passed as load below is the admittance of 10 kΩ.
  const TwoPort dc = networkOf(d.kind).twoPort(d, 1e-6L);
  EXPECT_NEAR(static_cast<double>(std::abs(gainBetween(dc, 1000, 1e-4L))), 10 / 12.6, 1e-9);
  const long double parallel = 2600.0L * 10000 / 12600;
  const long double corner = rcCutoffHz(parallel, d.c1);
  const TwoPort atCorner = networkOf(d.kind).twoPort(d, corner);
  EXPECT_NEAR(static_cast<double>(std::abs(gainBetween(atCorner, 1000, 1e-4L))),
              10 / 12.6 / std::sqrt(2.0), 1e-9);
}

TEST(Network, EachHasItsKindsPartsInItsNetlistAndItsSpread) {
  for (const FilterKind kind : kFilterKinds) {
    SCOPED_TRACE(nameOf(kind));
    const Network& network = networkOf(kind);
    EXPECT_EQ(network.kind, kind);
    std::set<PartName> parts, netlist, spread;
    for (const KindPart& part : kindInfo(kind).parts) parts.insert(part.name);
    for (const SpiceElement& element : network.spiceElements) netlist.insert(element.part);
    spread.insert(network.spreadParts.begin(), network.spreadParts.end());
    EXPECT_EQ(netlist, parts);
    EXPECT_EQ(spread, parts);
    // The sets above hide repeats; equal counts show that no part stands in the netlist twice.
    EXPECT_EQ(network.spiceElements.size(), parts.size());
    // The spread's figures are indices into the network's own figures.
    for (const std::size_t figure : network.spreadFigures) {
      EXPECT_LT(figure, network.figures.size());
    }
    for (const FigureInfo& figure : network.figures) {
      // A figure has an error key exactly when there is a requested value to compare it with.
      EXPECT_EQ(figure.requested == Requested::none, figure.errorKey.empty()) << figure.key;
    }
  }
}

}  // namespace
}  // namespace tolvanek
