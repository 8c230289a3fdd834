// The joint search against a brute force of this file's own: every combination of the space
// built here by plain loops, each judged without any shortcut, all of them sorted by the ranking's
// rules; the search's best must be the first of that list, in the same order.

#include "command/joint_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "command/analysis/band_pass_compensation.h"
#include "command/analysis/standard_series.h"

namespace tolvanek {
namespace {

// The values of `set` on each side of `exact`: the last `k` at or below it, the first `k` above.
std::vector<double> plainNeighbours(const std::vector<double>& set, long double exact, int k) {
  std::vector<double> below, above;
  for (const double v : set) (v <= exact ? below : above).push_back(v);
  if (below.size() > static_cast<std::size_t>(k)) below.erase(below.begin(), below.end() - k);
  if (above.size() > static_cast<std::size_t>(k)) above.resize(static_cast<std::size_t>(k));
  below.insert(below.end(), above.begin(), above.end());
  return below;
}

struct Combination {
  DesignParts parts;
  bool r3Pair = false, c3Pair = false;
  long double score = 0;
  int distinct = 0, count = 0;
  std::size_t order = 0;
};

int distinctOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return static_cast<int>(std::unique(values.begin(), values.end()) - values.begin());
}

long double errorOf(long double achieved, long double requested) {
  return std::abs((achieved - requested) / requested * 100);
}

std::vector<long double> loadedFigures(const DesignParts& parts) {
  std::vector<long double> values(networkOf(parts.kind).figures.size());
  figuresInCircuit(parts, values);
  return values;
}

// The highest |H|^2 at `hertz` over all 64 corners, none skipped.
long double worstOfAllCorners(const DesignParts& d, double hertz, double rt, double ct) {
  long double worst = 0;
  for (unsigned corner = 0; corner < 64; ++corner) {
    const auto at = [corner](double v, unsigned bit, double t) {
      return (corner >> bit & 1) != 0 ? v * (1 + t) : v * (1 - t);
    };
    DesignParts c = d;
    c.r1 = at(d.r1, 0, rt), c.r2 = at(d.r2, 1, rt), c.r3 = at(d.r3, 2, rt);
    c.c1 = at(d.c1, 3, ct), c.c2 = at(d.c2, 4, ct), c.c3 = at(d.c3, 5, ct);
    const Complex g = d.circuit.given ? loadedGain(c, hertz) : networkOf(d.kind).gain(c, hertz);
    worst = std::max(worst, std::norm(g));
  }
  return worst;
}

std::vector<Combination> bruteForce(const SearchInputs& in) {
  std::vector<Combination> all;
  const auto add = [&all](Combination c, std::vector<double> rs, std::vector<double> cs) {
    c.count = static_cast<int>(rs.size() + cs.size());
    c.distinct = distinctOf(rs) + distinctOf(cs);
    c.order = all.size();
    all.push_back(c);
  };
  const int k = in.neighbours;
  switch (in.kind) {
    case FilterKind::lowPass:
    case FilterKind::highPass:
      for (const double c : in.capacitors) {
        const long double exact = exactSectionOhms(in.kind, c, in.frequency, in.circuit);
        for (const double r : plainNeighbours(in.resistors, exact, k)) {
          Combination x{{in.kind, r, 0, 0, c, 0, 0, in.circuit}};
          x.score = errorOf(loadedFigures(x.parts)[0], in.frequency);
          add(x, {r}, {c});
        }
      }
      break;
    case FilterKind::bandPass:
      for (const double c1 : in.capacitors) {
        for (const double c2 : in.capacitors) {
          const auto exact = in.circuit.given ? compensateLoadedBandPass(in.frequency, in.upper, c1,
                                                                         c2, in.circuit)
                                              : compensateBandPass(in.frequency, in.upper, c1, c2);
          const long double e1 = exact ? exact->r1 : 1 / (kTwoPiLong * in.upper * c1);
          const long double e2 = exact ? exact->r2 : 1 / (kTwoPiLong * in.frequency * c2);
          for (const double r1 : plainNeighbours(in.resistors, e1, k)) {
            for (const double r2 : plainNeighbours(in.resistors, e2, k)) {
              Combination x{{FilterKind::bandPass, r1, r2, 0, c1, c2, 0, in.circuit}};
              const auto f = loadedFigures(x.parts);
              x.score = std::max(errorOf(f[0], in.frequency), errorOf(f[1], in.upper));
              add(x, {r1, r2}, {c1, c2});
            }
          }
        }
      }
      break;
    case FilterKind::notch:
      for (const double c : in.capacitors) {
        const long double exact = 1 / (kTwoPiLong * in.frequency * c);
        for (const double r : plainNeighbours(in.resistors, exact, k)) {
          std::vector<std::pair<double, bool>> r3s, c3s;
          // A single R3 or C3 within a factor of two of its balanced value.
          const auto near = [](long double v, long double balanced) {
            return v * 2 >= balanced && v <= 2 * balanced;
          };
          for (const double v : plainNeighbours(in.resistors, r / 2.0L, k))
            if (near(v, r / 2.0L)) r3s.push_back({v, 0});
          r3s.push_back({r / 2, true});
          for (const double v : plainNeighbours(in.capacitors, 2.0L * c, k))
            if (near(v, 2.0L * c)) c3s.push_back({v, 0});
          c3s.push_back({2 * c, true});
          for (const auto& [r3, r3Pair] : r3s) {
            for (const auto& [c3, c3Pair] : c3s) {
              Combination x{{FilterKind::notch, r, r, r3, c, c, c3, in.circuit}, r3Pair, c3Pair};
              x.score = worstOfAllCorners(x.parts, in.frequency, in.resistorTolerance / 100,
                                          in.capacitorTolerance / 100);
              std::vector<double> rs = {r, r}, cs = {c, c};
              for (const double v : r3Pair ? std::vector{r, r} : std::vector{r3}) rs.push_back(v);
              for (const double v : c3Pair ? std::vector{c, c} : std::vector{c3}) cs.push_back(v);
              add(x, rs, cs);
            }
          }
        }
      }
      break;
  }
  std::sort(all.begin(), all.end(), [](const Combination& a, const Combination& b) {
    return std::tie(a.score, a.distinct, a.count, a.order) <
           std::tie(b.score, b.distinct, b.count, b.order);
  });
  return all;
}

// The search's results are the brute force's first, part for part and figure for figure.
void expectSameAsBruteForce(const SearchInputs& in) {
  const SearchOutcome outcome = searchJointly(in);
  const std::vector<Combination> all = bruteForce(in);
  EXPECT_EQ(outcome.candidates, all.size());
  ASSERT_EQ(outcome.results.size(), std::min(in.best, all.size()));
  for (std::size_t i = 0; i < outcome.results.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "result " << i + 1);
    const SearchResult& got = outcome.results[i];
    const Combination& want = all[i];
    for (const PartName p : kPartNames) {
      EXPECT_EQ(got.design.*partField(p), want.parts.*partField(p)) << textOf(p);
    }
    const auto built = [&got](PartName name) {
      for (const SearchPart& part : got.parts) {
        if (part.name == name) return part.parallel();
      }
      return false;
    };
    EXPECT_EQ(built(PartName::r3), want.r3Pair);
    EXPECT_EQ(built(PartName::c3), want.c3Pair);
    const long double objective =
        in.kind == FilterKind::notch ? 10 * std::log10(want.score) : want.score;
    EXPECT_EQ(got.objective, objective);
    EXPECT_EQ(got.distinctValues, want.distinct);
    EXPECT_EQ(got.partCount, want.count);
    EXPECT_EQ(got.achieved, loadedFigures(want.parts));
  }
}

const std::vector<double> kCapacitors = {1e-9,   2.2e-9, 4.7e-9, 1e-8,  2.2e-8,
                                         4.7e-8, 1e-7,   2.2e-7, 4.7e-7};
const std::vector<double> kResistors = {1000,  1200,  1500,  1800,  2200,  2700,  3300,
                                        3900,  4700,  5600,  6800,  8200,  10000, 12000,
                                        15000, 18000, 22000, 27000, 33000, 39000, 47000};

const Circuit kNone = {};
const Circuit kLoaded = {true, 600, 100000, 100e-12};

TEST(JointSearch, MatchesABruteForceForEveryKind) {
  const struct {
    const char* what;
    FilterKind kind;
    double frequency, upper;
    Circuit circuit;
    int neighbours;
    std::size_t best;
  } cases[] = {
      {"low pass", FilterKind::lowPass, 1000, 0, kNone, 3, 5},
      {"low pass in a circuit", FilterKind::lowPass, 1000, 0, kLoaded, 2, 7},
      {"high pass", FilterKind::highPass, 2500, 0, kNone, 3, 4},
      {"high pass in a circuit", FilterKind::highPass, 2500, 0, kLoaded, 1, 3},
      {"band pass", FilterKind::bandPass, 300, 3400, kNone, 2, 6},
      {"band pass in a circuit", FilterKind::bandPass, 300, 3400, kLoaded, 2, 40},
      {"notch", FilterKind::notch, 1000, 0, kNone, 2, 8},
      {"notch in a circuit", FilterKind::notch, 1000, 0, kLoaded, 1, 5},
      {"more wanted than the space holds", FilterKind::lowPass, 3000, 0, kNone, 1, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SearchInputs in;
    in.kind = c.kind;
    in.frequency = c.frequency;
    in.upper = c.upper;
    in.circuit = c.circuit;
    in.capacitors = kCapacitors;
    in.resistors = kResistors;
    in.neighbours = c.neighbours;
    in.best = c.best;
    in.resistorTolerance = 5;
    in.capacitorTolerance = 10;
    expectSameAsBruteForce(in);
  }
}

// A single cutoff's error only grows away from the exact resistor: no resistor of the whole set
// does better than the best of the neighbours.
TEST(JointSearch, NoResistorOfTheSetBeatsTheFirstSection) {
  for (const FilterKind kind : {FilterKind::lowPass, FilterKind::highPass}) {
    for (const Circuit& circuit : {kNone, kLoaded}) {
      SearchInputs in{kind, 1800, 0, circuit, kCapacitors, kResistors, 1, 1};
      const SearchOutcome outcome = searchJointly(in);
      ASSERT_EQ(outcome.results.size(), 1u);
      for (const double c : kCapacitors) {
        for (const double r : kResistors) {
          const DesignParts parts{kind, r, 0, 0, c, 0, 0, circuit};
          EXPECT_LE(outcome.results[0].objective, errorOf(loadedFigures(parts)[0], 1800))
              << r << " ohms, " << c << " F";
        }
      }
    }
  }
}

// Equal objectives go to fewer distinct values, then fewer parts, then the earlier combination.
TEST(JointSearch, BreaksTiesByValuesThenPartsThenOrder) {
  // R C is 0.5 for 2 ohms with 0.25 F and for 1 ohm with 0.5 F: the same cutoff to the bit.
  SearchInputs section{FilterKind::lowPass, 0.3, 0, kNone, {0.25, 0.5}, {1, 2, 4}, 3, 2};
  const SearchOutcome tied = searchJointly(section);
  ASSERT_EQ(tied.results.size(), 2u);
  EXPECT_EQ(tied.results[0].objective, tied.results[1].objective);
  EXPECT_EQ(tied.results[0].design.c1, 0.25);  // the smaller capacitor comes first
  EXPECT_EQ(tied.results[1].design.c1, 0.5);

  // 500 ohms of the set and 1 kOhm || 1 kOhm are the same R3, to the bit: the pair needs one
  // value fewer. C3 is balanced only as 2 x 100 nF.
  SearchInputs notch{FilterKind::notch, 1591.5494, 0, kNone, {1e-7}, {500, 1000}, 1, 4};
  const SearchOutcome outcome = searchJointly(notch);
  ASSERT_GE(outcome.results.size(), 2u);
  const auto& best = outcome.results;
  EXPECT_EQ(best[0].objective, best[1].objective);
  for (const SearchResult& result : {best[0], best[1]}) {
    EXPECT_EQ(result.design.r1, 1000);
    EXPECT_EQ(result.design.r3, 500);
    EXPECT_TRUE(result.parts[5].parallel());
    EXPECT_EQ(result.parts[5].values, (std::vector<double>{1e-7, 1e-7}));
  }
  EXPECT_TRUE(best[0].parts[2].parallel());
  EXPECT_EQ(best[0].parts[2].values, (std::vector<double>{1000, 1000}));
  EXPECT_EQ(std::pair(best[0].distinctValues, best[0].partCount), std::pair(2, 8));
  EXPECT_FALSE(best[1].parts[2].parallel());
  EXPECT_EQ(std::pair(best[1].distinctValues, best[1].partCount), std::pair(3, 7));
  EXPECT_LT(best[1].objective, best[2].objective);
  expectSameAsBruteForce(notch);
}

TEST(JointSearch, TakesTheNeighboursOnEachSide) {
  const std::vector<double> set = {100, 200, 300, 400, 500};
  const struct {
    long double exact;
    int k;
    std::vector<double> want;
  } cases[] = {
      {300, 1, {300, 400}},  // a value equal to the exact one is its lower neighbour
      {250, 2, {100, 200, 300, 400}},
      {50, 2, {100, 200}},
      {0, 3, {100, 200, 300}},
      {1e9, 2, {400, 500}},
      {std::numeric_limits<long double>::infinity(), 1, {500}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(neighboursOf(set, c.exact, c.k), c.want) << static_cast<double>(c.exact);
    EXPECT_EQ(plainNeighbours(set, c.exact, c.k), c.want) << static_cast<double>(c.exact);
  }
  SearchInputs none{FilterKind::bandPass, 50, 5000, kNone, {1e-7}, {}, 3, 5};
  const SearchOutcome empty = searchJointly(none);
  EXPECT_EQ(empty.candidates, 0u);
  EXPECT_TRUE(empty.results.empty());
}

// The resistor that puts a section's loaded cutoff on the request, as the network in its circuit
// has it, and against the single pole's closed forms: the low pass's R in series with the
// source, seen with the load in parallel, times C1 and the load's capacitance; the high pass's
// source in series with R1 || load.
TEST(JointSearch, FindsTheExactResistorInACircuit) {
  const double f = 1000, c = 1e-7;
  const long double w = kTwoPiLong * f;
  constexpr long double kUnknown = -1;  // no closed form here: the loaded cutoff says
  const struct {
    FilterKind kind;
    Circuit circuit;
    long double ohms;
  } cases[] = {
      {FilterKind::lowPass, {true, 0, std::nullopt, 0}, 1 / (w * c)},
      {FilterKind::lowPass,
       {true, 300, 10000, 20e-12},
       1 / (w * (c + 20e-12L) - 1 / 10000.0L) - 300},
      {FilterKind::lowPass, {true, 5000, std::nullopt, 0}, 0},  // the source alone is too much
      {FilterKind::lowPass, {true, 0, 1000, 0}, HUGE_VALL},     // the load holds it up
      {FilterKind::highPass, {true, 300, 10000, 0}, 1 / (1 / (1 / (w * c) - 300) - 1 / 10000.0L)},
      {FilterKind::highPass, {true, 300, 10000, 2e-9}, kUnknown},  // a peak, then the load's fall
      {FilterKind::highPass, {true, 0, std::nullopt, 5e-8}, kUnknown},
      {FilterKind::highPass, {true, 0, 1000, 0}, HUGE_VALL},
      {FilterKind::highPass, {true, 2000, std::nullopt, 1e-9}, 0},  // Rs C1 alone is too slow
  };
  for (const auto& x : cases) {
    SCOPED_TRACE(::testing::Message() << nameOf(x.kind) << " " << static_cast<double>(x.ohms));
    const long double got = exactSectionOhms(x.kind, c, f, x.circuit);
    if (x.ohms == 0 || std::isinf(x.ohms)) {
      EXPECT_EQ(got, x.ohms);
      continue;
    }
    if (x.ohms != kUnknown) {
      EXPECT_NEAR(static_cast<double>(got), static_cast<double>(x.ohms),
                  1e-9 * static_cast<double>(x.ohms));
    }
    const DesignParts parts{x.kind, static_cast<double>(got), 0, 0, c, 0, 0, x.circuit};
    EXPECT_NEAR(static_cast<double>(loadedFiguresOf(parts).values[0]), f, 1e-9 * f);
  }
}

// The loaded band pass's closed form puts the edges, as the network in its circuit has them, on
// the request: also where Newton's method from the unloaded solution finds none, and the
// smaller root where it finds the other one.
TEST(JointSearch, CompensatesTheLoadedBandPassInClosedForm) {
  const Circuit mains = {true, 50, 10000, 1e-9};
  const struct {
    double lower, upper, c1, c2;
    Circuit circuit;
  } cases[] = {
      {50, 5000, 1e-7, 1e-6, mains},
      {50, 5000, 4.7e-9, 1e-8, mains},  // --compensate's Newton finds nothing here
      {50, 5000, 1e-8, 2.2e-7, mains},  // and the larger root here
      {300, 3400, 1e-8, 1e-8, {true, 600, 47000, 0}},
      {20, 20000, 1e-7, 1e-6, {true, 0, std::nullopt, 20e-12}},
      {1000, 100000, 1e-9, 1e-8, {true, 1000, std::nullopt, 0}},
      {50, 5000, 1e-7, 1e-6, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.lower << " to " << c.upper << ", " << c.c1 << " F, " << c.c2 << " F");
    const auto solved = compensateLoadedBandPass(c.lower, c.upper, c.c1, c.c2, c.circuit);
    ASSERT_TRUE(solved.has_value());
    Circuit circuit = c.circuit;
    circuit.given = true;
    const DesignParts parts{
        FilterKind::bandPass, solved->r1, solved->r2, 0, c.c1, c.c2, 0, circuit};
    const LoadedFigures loaded = loadedFiguresOf(parts);
    EXPECT_NEAR(static_cast<double>(loaded.values[0]), c.lower, 1e-9 * c.lower);
    EXPECT_NEAR(static_cast<double>(loaded.values[1]), c.upper, 1e-9 * c.upper);
    if (!c.circuit.given) {
      const auto own = compensateBandPass(c.lower, c.upper, c.c1, c.c2);
      EXPECT_NEAR(solved->r1, own->r1, 1e-9 * own->r1);
      EXPECT_NEAR(solved->r2, own->r2, 1e-9 * own->r2);
    }
  }
  // A band too narrow for these capacitors, and a source larger than any R1 can allow for.
  EXPECT_FALSE(compensateLoadedBandPass(100, 200, 1e-7, 1e-7, mains));
  EXPECT_FALSE(compensateLoadedBandPass(50, 5000, 1e-7, 1e-6, {true, 1e6, std::nullopt, 0}));
}

// Over decades of capacitors (the ladder's) the least gain at the request over the corners would
// go to a broad stop band, 100 pF against a C3 of 1 uF with its minimum at 155 Hz, were R3 and
// C3 taken from anywhere among their neighbours: a single R3 or C3 lies within a factor of two of
// R / 2 and 2C, and the first result is a notch at the request.
TEST(JointSearch, KeepsTheNotchNearItsBalance) {
  SearchInputs notch{FilterKind::notch,
                     50,
                     0,
                     kNone,
                     {1e-10, 1e-9, 1e-7, 1e-6},
                     seriesWithin(StandardSeries::e96, 100, 1e6),
                     3,
                     3};
  const SearchOutcome outcome = searchJointly(notch);
  ASSERT_FALSE(outcome.results.empty());
  for (const SearchResult& result : outcome.results) {
    const DesignParts& d = result.design;
    EXPECT_GE(d.c3, d.c1) << d.c3;
    EXPECT_LE(d.c3, 4 * d.c1) << d.c3;
    EXPECT_GE(d.r3, d.r1 / 4) << d.r3;
    EXPECT_LE(d.r3, d.r1) << d.r3;
    EXPECT_NEAR(static_cast<double>(result.achieved[0]), 50, 1) << d.r1 << " " << d.c1;
  }
  expectSameAsBruteForce(notch);
}

}  // namespace
}  // namespace tolvanek
