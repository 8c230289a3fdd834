// The search for other part choices of a design's resistors.

#include "command/part_alternatives.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "command/analysis/notch_search.h"
#include "command/analysis/standard_series.h"
#include "command/number_text.h"
#include "command/report_record.h"
#include "console/single_precision.h"
#include "design/component_values.h"

namespace tolvanek {
namespace {

DesignParts withResistor(DesignParts d, PartName name, double ohms) {
  d.*partField(name) = ohms;
  if (name == PartName::r1 && d.kind == FilterKind::notch) d.r2 = ohms;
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

// Each resistor aims at the value that puts its section's own cutoff exactly on the request,
// 1 / (2 pi f C) (R3 half of R1's), or at the loading-corrected value when there is one.
}  // namespace

Alternatives alternativesOf(const DesignReport& report, StandardValues& standard,
                            const std::optional<CompensatedResistors>& exact) {
  Alternatives out;
  const DesignParts parts = partsOf(report);
  struct Role {
    PartName name;
    double chosen;
    float capacitor;
    float frequency;
    double share;  // of the section's resistance: the notch's R3 is half of R1
  };
  std::vector<Role> roles;
  switch (parts.kind) {
    case FilterKind::lowPass:
    case FilterKind::highPass:
      roles = {{PartName::r1, parts.r1, static_cast<float>(parts.c1), report.cutoff, 1}};
      break;
    case FilterKind::bandPass:
      roles = {{PartName::r1, parts.r1, static_cast<float>(parts.c1), report.upperCutoff, 1},
               {PartName::r2, parts.r2, static_cast<float>(parts.c2), report.lowerCutoff, 1}};
      break;
    case FilterKind::notch:
      roles = {{PartName::r1, parts.r1, static_cast<float>(parts.c1), report.cutoff, 1},
               {PartName::r3, parts.r3, static_cast<float>(parts.c1), report.cutoff, 0.5}};
      break;
  }
  for (const Role& role : roles) {
    ResistorAlternatives r;
    r.name = role.name;
    r.chosen = role.chosen;
    r.target = role.share / (kTwoPi * static_cast<double>(role.capacitor) * role.frequency);
    // The other side of the value the choice aimed at: the screens' target, or the exact
    // loading-corrected value.
    float aimedAt = toSingle(resistorTargetFor(role.capacitor, role.frequency));
    if (role.share != 1) aimedAt /= 2;
    if (exact) {
      r.target = r.name == PartName::r1 ? exact->r1 : exact->r2;
      aimedAt = static_cast<float>(r.target);
    }
    // Both neighbours of the value aimed at, and every value a pair may be made of.
    const std::span<const double> values = standard.upTo(std::max<double>(aimedAt, r.target * 10));
    if (const auto other = otherNeighbour(values, aimedAt, static_cast<float>(role.chosen))) {
      r.otherNeighbour = Choice{engineering(*other, "Ω"),
                                *other,
                                figuresOf(withResistor(parts, role.name, *other)),
                                {*other}};
    }
    if (auto pair = bestPairFor(values, r.target)) {
      pair->figures = figuresOf(withResistor(parts, role.name, pair->ohms));
      r.bestPair = std::move(pair);
    }
    out.resistors.push_back(std::move(r));
  }
  if (parts.kind == FilterKind::notch) {
    const double half = parts.r1 / 2;
    out.notchR3FromR1 = Choice{engineering(parts.r1, "Ω") + " || " + engineering(parts.r1, "Ω"),
                               half,
                               figuresOf(withResistor(parts, PartName::r3, half)),
                               {parts.r1, parts.r1},
                               "parallel"};
  }
  return out;
}

}  // namespace tolvanek
