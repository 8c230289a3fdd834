// The exhaustive joint search. Every combination of the space is ranked; what is skipped is only
// work that cannot change the ranking: a notch's remaining corners once its running worst lies
// beyond the N-th best, and the numeric figures of a band pass whose closed-form edges already
// lie beyond it.

#include "command/joint_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "command/analysis/band_pass_compensation.h"

namespace tolvanek {
namespace {

constexpr long double kInfinity = std::numeric_limits<long double>::infinity();

// One combination: the network's element values and how the notch's R3 and C3 are built.
struct Candidate {
  DesignParts design;
  bool r3Parallel = false, c3Parallel = false;
  long double score = 0;  // lower is better: the objective, or the notch's worst |H|^2
  int distinct = 0, parts = 0;
  std::uint64_t sequence = 0;  // its place in the space, the last of the ties' rules
};

bool ranksBefore(const Candidate& a, const Candidate& b) {
  if (a.score != b.score) return a.score < b.score;
  if (a.distinct != b.distinct) return a.distinct < b.distinct;
  if (a.parts != b.parts) return a.parts < b.parts;
  return a.sequence < b.sequence;
}

// The N best so far, best first.
class Leaders {
 public:
  explicit Leaders(std::size_t size) : size_(size) {}

  // The score a combination must not exceed to have a chance of entering.
  long double threshold() const { return kept_.size() < size_ ? kInfinity : kept_.back().score; }

  void offer(const Candidate& candidate) {
    if (size_ == 0) return;
    if (kept_.size() == size_ && !ranksBefore(candidate, kept_.back())) return;
    const auto at = std::upper_bound(kept_.begin(), kept_.end(), candidate, ranksBefore);
    kept_.insert(at, candidate);
    if (kept_.size() > size_) kept_.pop_back();
  }

  const std::vector<Candidate>& kept() const { return kept_; }

 private:
  std::size_t size_;
  std::vector<Candidate> kept_;
};

long double errorPercentOf(long double achieved, long double requested) {
  return std::abs((achieved - requested) / requested * 100);
}

// The network's figures in its circuit, as the report finds them.
std::array<long double, 8> figuresArrayOf(const DesignParts& design) {
  std::array<long double, 8> values{};
  figuresInCircuit(design, std::span(values).first(networkOf(design.kind).figures.size()));
  return values;
}

std::vector<long double> figuresOf(const DesignParts& design) {
  std::vector<long double> values(networkOf(design.kind).figures.size());
  figuresInCircuit(design, values);
  return values;
}

// How many different values the combination needs and how many parts it is, from the values
// of its resistors and of its capacitors, each part once.
void countParts(Candidate& c, std::span<const double> resistors,
                std::span<const double> capacitors) {
  const auto distinct = [](std::span<const double> values) {
    int count = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      count += std::find(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(i),
                         values[i]) == values.begin() + static_cast<std::ptrdiff_t>(i);
    }
    return count;
  };
  c.distinct = distinct(resistors) + distinct(capacitors);
  c.parts = static_cast<int>(resistors.size() + capacitors.size());
}

// ---- Low and high pass ----

void searchSection(const SearchInputs& in, Leaders& leaders, SearchOutcome& outcome) {
  std::uint64_t sequence = 0;
  for (const double c : in.capacitors) {
    const long double exact = exactSectionOhms(in.kind, c, in.frequency, in.circuit);
    for (const double r : neighboursOf(in.resistors, exact, in.neighbours)) {
      Candidate candidate;
      candidate.design = {in.kind, r, 0, 0, c, 0, 0, in.circuit};
      candidate.sequence = sequence++;
      candidate.score = errorPercentOf(figuresArrayOf(candidate.design)[0], in.frequency);
      const double rs[] = {r}, cs[] = {c};
      countParts(candidate, rs, cs);
      ++outcome.candidates;
      ++outcome.evaluations;
      leaders.offer(candidate);
    }
  }
}

// ---- Band pass ----

// The band pass between its source and load is still of second order (C1, C2 and the load's
// capacitance form a loop): H(s) = s C2 / (a0 + a1 s + a2 s^2), with Ra = Rs + R1 and
// G = 1 / R2 + 1 / RL, a0 = G, a1 = C2 + CL + G Ra (C1 + C2), a2 = Ra (C1 C2 + CL (C1 + C2)).
// Without a circuit these are the network's own t1 t2 and t1 + t2 + R1 C2 over R2. Its edges,
// where |H|^2 is half its peak, are the roots of a w^2 -+ b w - 1 = 0, a = a2 / a0, b = a1 / a0:
// in double, a few divisions and one root, to about 1e-15.
std::pair<double, double> closedFormEdgesHz(const DesignParts& d) {
  const Circuit& circuit = d.circuit;
  const double ra = static_cast<double>(circuit.sourceOhms) + d.r1;
  const double g = 1 / d.r2 + (circuit.loadOhms ? static_cast<double>(1 / *circuit.loadOhms) : 0);
  const double cl = static_cast<double>(circuit.loadFarads);
  const double a = ra * (d.c1 * d.c2 + cl * (d.c1 + d.c2)) / g;
  const double b = (d.c2 + cl) / g + ra * (d.c1 + d.c2);
  const double root = std::sqrt(b * b + 4 * a);
  return {2 / (b + root) / kTwoPi, (b + root) / (2 * a) / kTwoPi};
}

void searchBandPass(const SearchInputs& in, Leaders& leaders, SearchOutcome& outcome) {
  std::uint64_t sequence = 0;
  for (const double c1 : in.capacitors) {
    for (const double c2 : in.capacitors) {
      const std::optional<CompensatedResistors> corrected =
          in.circuit.given ? compensateLoadedBandPass(in.frequency, in.upper, c1, c2, in.circuit)
                           : compensateBandPass(in.frequency, in.upper, c1, c2);
      // Each section's own value where no pair of resistors puts both edges on the request.
      const long double exact1 = corrected ? corrected->r1 : 1 / (kTwoPiLong * in.upper * c1);
      const long double exact2 = corrected ? corrected->r2 : 1 / (kTwoPiLong * in.frequency * c2);
      const std::vector<double> r1s = neighboursOf(in.resistors, exact1, in.neighbours);
      const std::vector<double> r2s = neighboursOf(in.resistors, exact2, in.neighbours);
      for (const double r1 : r1s) {
        for (const double r2 : r2s) {
          Candidate candidate;
          candidate.design = {FilterKind::bandPass, r1, r2, 0, c1, c2, 0, in.circuit};
          candidate.sequence = sequence++;
          ++outcome.candidates;
          ++outcome.evaluations;
          // The report's figures (found numerically in a circuit, tens of evaluations each)
          // agree with the closed form to about 1e-15: a combination whose closed-form edges
          // lie beyond the N-th best by more than 1e-9 cannot enter.
          const auto [lower, upper] = closedFormEdgesHz(candidate.design);
          const double quick =
              std::max(std::abs(lower / in.frequency - 1), std::abs(upper / in.upper - 1)) * 100;
          const long double threshold = leaders.threshold();
          if (quick > threshold + 1e-9L * (1 + threshold)) continue;
          ++outcome.evaluations;
          const std::array<long double, 8> figures = figuresArrayOf(candidate.design);
          candidate.score = std::max(errorPercentOf(figures[0], in.frequency),
                                     errorPercentOf(figures[1], in.upper));
          const double rs[] = {r1, r2}, cs[] = {c1, c2};
          countParts(candidate, rs, cs);
          leaders.offer(candidate);
        }
      }
    }
  }
}

// ---- Notch ----

// A value of R3 or C3: one from the set, or two of R's (C's) value in parallel.
struct Third {
  double value;
  bool parallel;
};

class NotchCorners {
 public:
  explicit NotchCorners(const SearchInputs& in)
      : hertz_(in.frequency),
        network_(networkOf(FilterKind::notch)),
        resistor_(in.resistorTolerance / 100),
        capacitor_(in.capacitorTolerance / 100) {}

  // The highest |H|^2 at the requested frequency over the 64 corners, or a value above
  // `threshold` as soon as one corner exceeds it.
  long double worst(const DesignParts& nominal, long double threshold, std::uint64_t& evaluations) {
    long double highest = -1;
    for (unsigned i = 0; i < 64; ++i) {
      // The corner that was worst last time first: it is most often worst again.
      const unsigned corner = i == 0 ? first_ : (i == first_ ? 0 : i);
      const long double g = std::norm(gainAt(nominal, corner));
      ++evaluations;
      if (g > highest) {
        highest = g;
        worstCorner_ = corner;
      }
      if (highest > threshold) return highest;
    }
    first_ = worstCorner_;
    return highest;
  }

 private:
  Complex gainAt(const DesignParts& nominal, unsigned corner) const {
    DesignParts d = nominal;
    // Bit i of the corner puts part i (R1, R2, R3, C1, C2, C3) at its upper end.
    const auto at = [corner](double value, unsigned bit, double tolerance) {
      return (corner >> bit & 1) != 0 ? value * (1 + tolerance) : value * (1 - tolerance);
    };
    d.r1 = at(nominal.r1, 0, resistor_);
    d.r2 = at(nominal.r2, 1, resistor_);
    d.r3 = at(nominal.r3, 2, resistor_);
    d.c1 = at(nominal.c1, 3, capacitor_);
    d.c2 = at(nominal.c2, 4, capacitor_);
    d.c3 = at(nominal.c3, 5, capacitor_);
    return nominal.circuit.given ? loadedGain(d, hertz_) : network_.gain(d, hertz_);
  }

  long double hertz_;
  const Network& network_;
  double resistor_, capacitor_;
  unsigned first_ = 0, worstCorner_ = 0;
};

// A twin T's R3 and C3 within a factor of two of R / 2 and 2C. Further off it is no notch: with
// a sparse set (the ladder's decades) the least gain at the request over the corners would
// otherwise go to a broad stop band, 100 pF against a C3 of 1 uF, whose minimum lies octaves
// away.
bool nearBalance(long double value, long double balanced) {
  return value >= balanced / 2 && value <= balanced * 2;
}

void searchNotch(const SearchInputs& in, Leaders& leaders, SearchOutcome& outcome) {
  NotchCorners corners(in);
  std::uint64_t sequence = 0;
  for (const double c : in.capacitors) {
    const long double exact = 1 / (kTwoPiLong * in.frequency * c);
    std::vector<Third> c3s;
    for (const double v : neighboursOf(in.capacitors, 2.0L * c, in.neighbours))
      if (nearBalance(v, 2.0L * c)) c3s.push_back({v, false});
    c3s.push_back({2 * c, true});
    for (const double r : neighboursOf(in.resistors, exact, in.neighbours)) {
      std::vector<Third> r3s;
      for (const double v : neighboursOf(in.resistors, r / 2.0L, in.neighbours))
        if (nearBalance(v, r / 2.0L)) r3s.push_back({v, false});
      r3s.push_back({r / 2, true});
      for (const Third& r3 : r3s) {
        for (const Third& c3 : c3s) {
          Candidate candidate;
          candidate.design = {FilterKind::notch, r, r, r3.value, c, c, c3.value, in.circuit};
          candidate.r3Parallel = r3.parallel;
          candidate.c3Parallel = c3.parallel;
          candidate.sequence = sequence++;
          const double rs[] = {r, r, r3.parallel ? r : r3.value, r};
          const double cs[] = {c, c, c3.parallel ? c : c3.value, c};
          countParts(candidate, std::span(rs).first(r3.parallel ? 4 : 3),
                     std::span(cs).first(c3.parallel ? 4 : 3));
          ++outcome.candidates;
          candidate.score =
              corners.worst(candidate.design, leaders.threshold(), outcome.evaluations);
          leaders.offer(candidate);
        }
      }
    }
  }
}

SearchResult resultOf(const Candidate& c) {
  SearchResult result;
  result.design = c.design;
  for (const KindPart& part : kindInfo(c.design.kind).parts) {
    const double value = c.design.*partField(part.name);
    SearchPart p{part.name, value, {value}};
    if (part.name == PartName::r3 && c.r3Parallel) p.values = {c.design.r1, c.design.r1};
    if (part.name == PartName::c3 && c.c3Parallel) p.values = {c.design.c1, c.design.c1};
    result.parts.push_back(std::move(p));
  }
  result.achieved = figuresOf(c.design);
  if (c.design.circuit.given && networkOf(c.design.kind).passband != Passband::peak) {
    result.passbandGainDb = loadedFiguresOf(c.design).passbandGainDb;
  }
  result.objective = c.score;
  if (c.design.kind == FilterKind::notch) {
    result.objective = 10 * std::log10(c.score);
    result.worstGainDb = result.objective;
  }
  result.distinctValues = c.distinct;
  result.partCount = c.parts;
  return result;
}

}  // namespace

std::vector<double> neighboursOf(const std::vector<double>& values, long double exact,
                                 int neighbours) {
  const auto above = std::upper_bound(values.begin(), values.end(), exact,
                                      [](long double x, double v) { return x < v; });
  const std::ptrdiff_t k = neighbours;
  const auto from = above - std::min(k, above - values.begin());
  const auto to = above + std::min(k, values.end() - above);
  return {from, to};
}

long double exactSectionOhms(FilterKind kind, long double farads, long double hertz,
                             const Circuit& circuit) {
  const long double w = kTwoPiLong * hertz;
  if (!circuit.given) return 1 / (w * farads);
  const long double rs = circuit.sourceOhms, cl = circuit.loadFarads;
  const long double gl = circuit.loadOhms ? 1 / *circuit.loadOhms : 0;
  // The resistance across the output that R1 and the load make together, and R1 from it.
  const auto parallelTo = [&](long double across) {
    if (!(across > 0)) return 0.0L;
    const long double conductance = 1 / across - gl;
    return conductance > 0 ? 1 / conductance : kInfinity;
  };
  if (kind == FilterKind::lowPass) {
    // One pole: w = 1 / ((Rs + R1) || RL (C1 + CL)).
    const long double ra = parallelTo(1 / (w * (farads + cl)));
    return std::isinf(ra) || ra > rs ? ra - rs : 0;
  }
  // H(s) = s C1 Rp / (1 + s (C1 (Rs + Rp) + Rp CL) + s^2 C1 Rs Rp CL), Rp = R1 || RL: its lower
  // half-power point w solves a w^2 + b w = 1, which is linear in Rp.
  const long double rp = (1 - farads * rs * w) / (farads * rs * cl * w * w + (farads + cl) * w);
  return parallelTo(rp);
}

ObjectiveNames objectiveOf(FilterKind kind) {
  switch (kind) {
    case FilterKind::bandPass:
      return {"largest_edge_error_percent", "larger edge error"};
    case FilterKind::notch:
      return {"worst_gain_at_request_db", "worst gain"};
    case FilterKind::lowPass:
    case FilterKind::highPass:
      break;
  }
  return {"abs_error_percent", "error size"};
}

SearchOutcome searchJointly(const SearchInputs& inputs) {
  SearchOutcome outcome;
  Leaders leaders(inputs.best);
  switch (inputs.kind) {
    case FilterKind::bandPass:
      searchBandPass(inputs, leaders, outcome);
      break;
    case FilterKind::notch:
      searchNotch(inputs, leaders, outcome);
      break;
    case FilterKind::lowPass:
    case FilterKind::highPass:
      searchSection(inputs, leaders, outcome);
      break;
  }
  for (const Candidate& c : leaders.kept()) outcome.results.push_back(resultOf(c));
  return outcome;
}

}  // namespace tolvanek
