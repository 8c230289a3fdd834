// The computation of one report: the design with its chosen parts, then the spread and the
// alternatives the options ask for.

#include "command/report_record.h"

#include <utility>

#include "command/analysis/tolerance_spread.h"
#include "command/network/extra_figures.h"
#include "command/search_values.h"
#include "command/series_design.h"

namespace tolvanek {
namespace {

// The nominal figures, the worst case and the percentiles each follow the order of
// `model.figures`, so one index reads the same figure in all three lists. The worst case and the
// Monte Carlo run share the same toleranced parts, count and evaluation function.
Spread spreadOf(const DesignReport& report, const Analysis& analysis) {
  Spread spread;
  const DesignParts parts = partsOf(report);
  // Both tolerances are held in percent and go to the model as fractions: 5 becomes 0.05.
  spread.model =
      spreadModelOf(parts, report.request.tolerance / 100.0, analysis.capacitorTolerance / 100.0);
  const int count = static_cast<int>(spread.model.figures.size());
  spread.nominal = figuresOf(parts);
  spread.worst = worstCase(spread.model.parts, count, spread.model.evaluate);
  spread.percentiles =
      monteCarlo(spread.model.parts, count, spread.model.evaluate, analysis.samples, analysis.seed);
  return spread;
}

// Dereferences `analysis.search`, so the caller must have checked that it is set.
SearchReport searchOf(const DesignReport& design, const Analysis& analysis, FileSystem& files,
                      const std::filesystem::path& driveC) {
  SearchValues values = searchValuesOf(design.request, analysis, files, driveC);
  const bool twoFrequencies = kindInfo(design.request.kind).frequencies == 2;
  SearchInputs inputs;
  inputs.kind = design.request.kind;
  // A kind with one frequency searches around its cutoff and leaves `upper` at 0; a kind with two
  // puts its lower cutoff in `frequency`.
  inputs.frequency = twoFrequencies ? design.lowerCutoff : design.cutoff;
  inputs.upper = twoFrequencies ? design.upperCutoff : 0;
  inputs.circuit = design.request.circuit;
  inputs.capacitors = std::move(values.capacitors);
  inputs.resistors = std::move(values.resistors);
  inputs.neighbours = analysis.neighbours;
  inputs.best = *analysis.search;
  inputs.resistorTolerance = design.request.tolerance;
  inputs.capacitorTolerance = analysis.capacitorTolerance;
  // The braces fill SearchReport in the order of its members. The capacitor tolerance comes before
  // the resistor tolerance; both are doubles, so swapping them would still compile.
  return {searchJointly(inputs),
          inputs.kind,
          inputs.frequency,
          inputs.upper,
          std::move(values.capacitorSource),
          std::move(values.resistorSource),
          inputs.capacitorTolerance,
          inputs.resistorTolerance,
          inputs.neighbours};
}

}  // namespace

// The design is made first because each later step reads it from the record. An optional part that
// the analysis does not ask for stays empty, which is how the writers tell that it is absent.
ReportRecord makeReportRecord(const DesignRequest& request, const Analysis& analysis,
                              FileSystem& files, const std::filesystem::path& driveC) {
  ChosenDesign made = designWithChosenParts(request, analysis, files, driveC);
  ReportRecord record;
  // Only the report is moved out; `made.values` and `made.exact` are still read below.
  record.design = std::move(made.report);
  record.analysis = analysis;
  record.exact = made.exact;
  if (analysis.spread) record.spread = spreadOf(record.design, analysis);
  if (analysis.alternatives)
    record.alternatives =
        alternativesOf(record.design, made.values, made.exact, analysis.capacitorTolerance);
  const DesignParts parts = partsOf(record.design);
  if (analysis.furtherFigures) record.extra = extraFiguresOf(parts);
  for (const double hertz : analysis.at) {
    // A gain of exactly zero becomes minus infinity decibels, as log10(0) does.
    const Complex gain = responseAt(parts, hertz);
    record.at.push_back({hertz, decibelsOf(std::abs(gain)), phaseDegrees(gain)});
  }
  if (analysis.search) record.search = searchOf(record.design, analysis, files, driveC);
  return record;
}

DesignParts partsOf(const DesignReport& report) {
  DesignParts d{report.request.kind};
  d.circuit = report.request.circuit;
  // `partField` gives a pointer to the member that belongs to the part's name, so one loop fills
  // the fields of whichever kind the report has.
  for (const Part& part : report.parts) d.*partField(part.name) = part.precise;
  return d;
}

std::optional<double> requestedFor(const FigureInfo& figure, const DesignReport& report) {
  if (figure.requested == Requested::none) return std::nullopt;
  return report.requested(figure.requested);
}

bool isDecibels(const FigureInfo& figure) {
  return figure.form != FigureForm::hertz;
}

bool hasLowestCorner(const FigureInfo& figure) {
  return figure.form != FigureForm::depth;
}

// Negative when the achieved value is too low: 990 for a requested 1000 gives -1. The requested
// value must not be zero.
double errorPercent(double achieved, double requested) {
  return (achieved - requested) / requested * 100;
}

}  // namespace tolvanek
