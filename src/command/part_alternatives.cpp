// The search for other part choices of a design's resistors.

#include "command/part_alternatives.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "command/analysis/standard_series.h"
#include "command/number_text.h"
#include "command/report_record.h"
#include "console/single_precision.h"
#include "design/component_values.h"

namespace tolvanek {
namespace {

// The resistor and those that take its value (the notch's R2 takes R1's).
DesignParts withResistor(DesignParts d, PartName name, double ohms) {
  for (const KindPart& part : kindInfo(d.kind).parts) {
    if (part.storedAs == name) d.*partField(part.name) = ohms;
  }
  return d;
}

// The pair of values of the list within 10x of the target, in series or in parallel, that
// comes nearest to it.
std::optional<Choice> bestPairFor(std::span<const double> values, double target) {
  std::vector<double> near;
  for (double v : values) {
    if (v >= target / 10 && v <= target * 10) near.push_back(static_cast<float>(v));
  }
  std::optional<Choice> best;
  double bestDistance = HUGE_VAL;
  for (std::size_t i = 0; i < near.size(); ++i) {
    for (std::size_t j = i; j < near.size(); ++j) {
      const double a = near[i], b = near[j];
      const double series = a + b, parallel = a * b / (a + b);
      if (const double d = std::abs(series - target); d < bestDistance) {
        bestDistance = d;
        best = Choice{engineering(b, "Ω") + " + " + engineering(a, "Ω") + " in series",
                      series,
                      {},
                      {b, a},
                      "series"};
      }
      if (const double d = std::abs(parallel - target); d < bestDistance) {
        bestDistance = d;
        best = Choice{engineering(a, "Ω") + " || " + engineering(b, "Ω") + " in parallel",
                      parallel,
                      {},
                      {a, b},
                      "parallel"};
      }
    }
  }
  return best;
}

}  // namespace

// Each resistor of the network's roles aims at the value that puts its section's own cutoff
// exactly on the request, share / (2 pi f C) (R3 half of R1's), or at the loading-corrected
// value when there is one.
Alternatives alternativesOf(const DesignReport& report, StandardValues& standard,
                            const std::optional<CompensatedResistors>& exact) {
  Alternatives out;
  const DesignParts parts = partsOf(report);
  const Network& network = networkOf(parts.kind);
  for (const ResistorRole& role : network.resistorRoles) {
    const float capacitor = static_cast<float>(parts.*partField(role.capacitor));
    const float frequency = report.requested(role.frequency);
    ResistorAlternatives r;
    r.name = role.resistor;
    r.chosen = parts.*partField(role.resistor);
    r.target = role.share / (kTwoPi * static_cast<double>(capacitor) * frequency);
    // The other side of the value the choice aimed at: the screens' target, or the exact
    // loading-corrected value.
    float aimedAt = toSingle(resistorTargetFor(capacitor, frequency));
    if (role.share != 1) aimedAt = static_cast<float>(aimedAt * role.share);
    if (exact) {
      r.target = r.name == PartName::r1 ? exact->r1 : exact->r2;
      aimedAt = static_cast<float>(r.target);
    }
    // Both neighbours of the value aimed at, and every value a pair may be made of.
    const std::span<const double> values = standard.upTo(std::max<double>(aimedAt, r.target * 10));
    if (const auto other = otherNeighbour(values, aimedAt, static_cast<float>(r.chosen))) {
      r.otherNeighbour = Choice{engineering(*other, "Ω"),
                                *other,
                                figuresOf(withResistor(parts, role.resistor, *other)),
                                {*other}};
    }
    if (auto pair = bestPairFor(values, r.target)) {
      pair->figures = figuresOf(withResistor(parts, role.resistor, pair->ohms));
      r.bestPair = std::move(pair);
    }
    out.resistors.push_back(std::move(r));
  }
  if (const std::optional<ParallelPair> pair = network.parallelPair) {
    const double of = parts.*partField(pair->of), half = of / 2;
    out.parallelPair = Choice{engineering(of, "Ω") + " || " + engineering(of, "Ω"),
                              half,
                              figuresOf(withResistor(parts, pair->part, half)),
                              {of, of},
                              "parallel"};
  }
  return out;
}

std::string resistorNames(FilterKind kind, PartName name) {
  std::string names;
  for (const KindPart& part : kindInfo(kind).parts) {
    if (part.storedAs != name) continue;
    if (!names.empty()) names += ", ";
    names += textOf(part.name);
  }
  return names;
}

std::string parallelPairTitle(FilterKind kind, char space) {
  const ParallelPair pair = *networkOf(kind).parallelPair;
  std::string title =
      std::string(textOf(pair.part)) + " as two " + std::string(textOf(pair.of)) + " in parallel";
  std::replace(title.begin(), title.end(), ' ', space);
  return title;
}

}  // namespace tolvanek
