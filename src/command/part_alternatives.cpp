// The search for other part choices of a design's resistors.

#include "command/part_alternatives.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "command/analysis/design_spread.h"
#include "command/analysis/standard_series.h"
#include "command/analysis/tolerance_spread.h"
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

Choice singleValue(double ohms) {
  return Choice{engineering(ohms, "Ω"), ohms, {}, {ohms}};
}

// The value beside the one chosen on the other side of the target, or, when the chosen value is
// not beside the target at all (a value aimed at another target), the one nearest the target.
std::optional<float> otherChoice(std::span<const double> values, float target, float chosen) {
  const std::optional<float> above = otherNeighbour(values, target, 0);
  const std::optional<float> below = otherNeighbour(values, target, HUGE_VALF);
  if (chosen == above || chosen == below) return otherNeighbour(values, target, chosen);
  return nearestInSeries(values, target);
}

// How the choices are judged against the design's own parts.
class Judge {
 public:
  Judge(const DesignReport& report, double capacitorTolerance)
      : report_(report),
        parts_(partsOf(report)),
        network_(networkOf(report.request.kind)),
        resistorTolerance_(report.request.tolerance / 100.0),
        capacitorTolerance_(capacitorTolerance / 100.0) {
    for (const std::size_t figure : network_.spreadFigures) {
      const FigureInfo& info = network_.figures[figure];
      if (info.form == FigureForm::depth) byGain_ = true;
      if (info.requested != Requested::none && info.form == FigureForm::hertz) ++requestedFigures_;
      if (info.requested != Requested::none && requestHz_ == 0)
        requestHz_ = report.requested(info.requested);
    }
    own_ = judged(parts_, figuresOf(parts_));
  }

  bool byGain() const { return byGain_; }
  double own() const { return own_; }
  double requestHz() const { return requestHz_; }
  int requestedFigures() const { return requestedFigures_; }

  // The gain at the requested frequency, in dB.
  double gainDb(const DesignParts& d) const {
    const Complex gain = d.circuit.given ? loadedGain(d, requestHz_) : network_.gain(d, requestHz_);
    return static_cast<double>(decibelsOf(std::abs(gain)));
  }

  // The judged figure of parts whose spread figures are `figures`.
  double judged(const DesignParts& d, std::span<const double> figures) const {
    if (byGain_) return gainDb(d);
    double worst = 0;
    for (std::size_t f = 0; f < figures.size(); ++f) {
      const FigureInfo& info = network_.figures[network_.spreadFigures[f]];
      if (info.requested == Requested::none || info.form != FigureForm::hertz) continue;
      worst =
          std::max(worst, std::abs(errorPercent(figures[f], report_.requested(info.requested))));
    }
    return worst;
  }

  Improvement improvementOf(const DesignParts& d, std::span<const double> figures) const {
    Improvement improvement{byGain_, own_, judged(d, figures), 0};
    const SpreadModel model = spreadModelOf(d, resistorTolerance_, capacitorTolerance_);
    if (byGain_) {
      const FigureFunction gain = [this, &d](std::span<const double> values,
                                             std::span<double> out) {
        out[0] = gainDb(withValues(d, values));
      };
      improvement.band = worstCase(model.parts, 1, gain)[0].highest;
      return improvement;
    }
    const std::vector<FigureRange> worst =
        worstCase(model.parts, static_cast<int>(model.figures.size()), model.evaluate);
    for (std::size_t f = 0; f < model.figures.size(); ++f) {
      const FigureInfo& info = *model.figures[f];
      if (info.requested == Requested::none || info.form != FigureForm::hertz) continue;
      const double request = report_.requested(info.requested);
      improvement.band =
          std::max(improvement.band, (worst[f].highest - worst[f].lowest) / 2 / request * 100);
    }
    return improvement;
  }

  // The choice's figures and judgement with its part (and those taking its value) in `d`.
  void judge(Choice& choice, const DesignParts& d) const {
    choice.figures = figuresOf(d);
    choice.improvement = improvementOf(d, choice.figures);
  }

 private:
  const DesignReport& report_;
  DesignParts parts_;
  const Network& network_;
  double resistorTolerance_, capacitorTolerance_;
  bool byGain_ = false;
  double requestHz_ = 0;
  int requestedFigures_ = 0;
  double own_ = 0;
};

// The loading-corrected R1 and R2 of a band pass with its capacitors, in its circuit; none for
// another kind or when there are none.
std::optional<CompensatedResistors> correctedTargets(const DesignReport& report,
                                                     const DesignParts& parts) {
  if (report.request.kind != FilterKind::bandPass) return std::nullopt;
  if (parts.circuit.given) {
    return compensateBandPassIn(report.lowerCutoff, report.upperCutoff, parts.c1, parts.c2,
                                parts.circuit);
  }
  return compensateBandPass(report.lowerCutoff, report.upperCutoff, parts.c1, parts.c2);
}

// The part chosen together with a choice in `withChoice`: the partner as the design has it,
// the values beside its target, the pair nearest that, and, for the network's parallel pair,
// two of the choice's value in parallel; whichever the judge rates best (the earlier, of fewer
// parts, on a tie).
Choice partnerFor(const Judge& judge, const DesignParts& withChoice, PartName part, double target,
                  const Choice& choice, bool parallelOfChoice, std::span<const double> values) {
  std::vector<Choice> candidates{singleValue(withChoice.*partField(part))};
  for (const double side : {0.0, static_cast<double>(HUGE_VALF)}) {
    if (const auto v = otherNeighbour(values, static_cast<float>(target), static_cast<float>(side)))
      candidates.push_back(singleValue(*v));
  }
  if (auto pair = bestPairFor(values, target)) candidates.push_back(std::move(*pair));
  if (parallelOfChoice && choice.values.size() == 1) {
    candidates.push_back(Choice{choice.description + " || " + choice.description + " in parallel",
                                choice.ohms / 2,
                                {},
                                {choice.ohms, choice.ohms},
                                "parallel"});
  }
  std::size_t best = 0;
  double bestJudged = HUGE_VAL;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const DesignParts d = withResistor(withChoice, part, candidates[i].ohms);
    if (const double judged = judge.judged(d, figuresOf(d)); judged < bestJudged) {
      bestJudged = judged;
      best = i;
    }
  }
  return candidates[best];
}

}  // namespace

// Each resistor of the network's roles aims at the value that puts its section's own cutoff
// exactly on the request, share / (2 pi f C) (R3 half of R1's), or at the loading-corrected
// value when there is one. A notch's R1 and R2 come with the R3 that suits them best, and a
// band pass's loading-corrected resistor with the other one.
Alternatives alternativesOf(const DesignReport& report, StandardValues& standard,
                            const std::optional<CompensatedResistors>& exact,
                            double capacitorTolerance) {
  Alternatives out;
  out.resistorTolerance = report.request.tolerance;
  out.capacitorTolerance = capacitorTolerance;
  const DesignParts parts = partsOf(report);
  const Network& network = networkOf(parts.kind);
  const Judge judge(report, capacitorTolerance);
  out.judgedBy = judge.byGain()                 ? "gain_at_request_db"
                 : judge.requestedFigures() > 1 ? "larger_edge_error_percent"
                                                : "cutoff_error_percent";
  out.requestHz = judge.requestHz();
  const std::optional<CompensatedResistors> corrected =
      exact ? exact : correctedTargets(report, parts);
  const std::optional<ParallelPair> pair = network.parallelPair;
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
    if (corrected) {
      r.target = r.name == PartName::r1 ? corrected->r1 : corrected->r2;
      r.corrected = true;
      aimedAt = static_cast<float>(r.target);
    }
    // Both neighbours of the value aimed at, and every value a pair may be made of.
    // Taken afresh for each use: a partner's reading further on may move what was read.
    const double bound = std::max<double>(aimedAt, r.target * 10);
    const auto values = [&standard, bound] { return standard.upTo(bound); };
    // The part chosen together with this one, and its target: the notch's R1 brings its R3, at
    // its balanced share of R1's value; the band pass's loading-corrected resistors go in pairs.
    std::optional<PartName> partner;
    double partnerShare = 0, partnerTarget = 0;
    for (const ResistorRole& other : network.resistorRoles) {
      if (&other == &role) continue;
      if (judge.byGain() && pair && role.resistor == pair->of && other.resistor == pair->part) {
        partner = other.resistor;
        partnerShare = other.share / role.share;
      } else if (corrected && !judge.byGain()) {
        partner = other.resistor;
        partnerTarget = other.resistor == PartName::r1 ? corrected->r1 : corrected->r2;
      }
    }
    // The choice in the design, with its partner.
    const auto judged = [&](Choice choice) {
      DesignParts d = withResistor(parts, role.resistor, choice.ohms);
      if (partner) {
        const double target = partnerShare != 0 ? choice.ohms * partnerShare : partnerTarget;
        Choice with = partnerFor(judge, d, *partner, target, choice, pair && *partner == pair->part,
                                 standard.upTo(std::max(target * 10, choice.ohms * 10)));
        if (with.ohms != d.*partField(*partner)) {
          d = withResistor(d, *partner, with.ohms);
          choice.withName = *partner;
          choice.with.push_back(std::move(with));
        }
      }
      judge.judge(choice, d);
      return choice;
    };
    if (const auto other = otherChoice(values(), aimedAt, static_cast<float>(r.chosen))) {
      if (*other != static_cast<float>(r.chosen)) r.otherNeighbour = judged(singleValue(*other));
    }
    if (auto best = bestPairFor(values(), r.target)) r.bestPair = judged(std::move(*best));
    out.resistors.push_back(std::move(r));
  }
  if (pair) {
    const double of = parts.*partField(pair->of), half = of / 2;
    Choice choice{
        engineering(of, "Ω") + " || " + engineering(of, "Ω"), half, {}, {of, of}, "parallel"};
    judge.judge(choice, withResistor(parts, pair->part, half));
    out.parallelPair = std::move(choice);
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
