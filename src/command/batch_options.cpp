// A batch's options, and each line's design with them.

#include "command/batch_options.h"

#include <optional>

namespace tolvanek {
namespace {

// A request of each kind, for the checks that depend on the kind alone.
DesignRequest representativeOf(FilterKind kind) {
  DesignRequest request;
  request.kind = kind;
  request.frequency = 1000;
  request.upper = 10000;
  return request;
}

ReportRecord plainRecord(DesignReport design) {
  ReportRecord record;
  record.design = std::move(design);
  return record;
}

}  // namespace

BatchOptions checkedBatchOptions(const AnalysisArguments& arguments, ReportFormat format) {
  if (!arguments.plot.empty()) {
    throw UsageFault{"--plot draws one design, not a batch: design the line on its own to plot it"};
  }
  if (format != ReportFormat::json &&
      (!arguments.at.empty() || arguments.figures == "all" || arguments.search)) {
    // A CSV row of a batch keeps one set of columns for every kind.
    throw UsageFault{std::string(arguments.search       ? "--search"
                                 : arguments.at.empty() ? "--figures all"
                                                        : "--at") +
                     " in a batch writes json, not csv"};
  }
  BatchOptions options;
  options.arguments = arguments;
  // A batch's rows carry the design's own figures unless the further ones are named.
  if (options.arguments.figures.empty()) options.arguments.figures = "basic";
  options.json = format == ReportFormat::json;
  // Every option compared, so that one added later is never left out of a batch's lines.
  AnalysisArguments others = arguments;
  others.sourceOhms.clear(), others.loadOhms.clear(), others.loadFarads.clear();
  options.plain = others == AnalysisArguments{};
  options.circuit = circuitOf(arguments);
  options.csvColumns.circuit = options.circuit.given;
  options.csvColumns.exact = arguments.compensate;
  options.csvColumns.spread = arguments.spread;
  if (options.plain) return options;
  options.sets = checkedPartSets(arguments, format);
  std::optional<UsageFault> refused;
  for (const FilterKind kind : kFilterKinds) {
    try {
      checkedAnalysis(arguments, representativeOf(kind), format, options.sets);
      return options;
    } catch (const UsageFault& fault) {
      if (!refused) refused = fault;
    }
  }
  throw *refused;
}

ReportRecord recordOfLine(DesignRequest request, const BatchOptions& options,
                          const std::array<std::string, 3>& circuitTexts, FileSystem& files,
                          const std::filesystem::path& driveC) {
  const bool ownCircuit =
      !circuitTexts[0].empty() || !circuitTexts[1].empty() || !circuitTexts[2].empty();
  if (options.plain && !ownCircuit) {
    request.circuit = options.circuit;
    return plainRecord(makeDesign(request, files, driveC));
  }
  AnalysisArguments arguments = options.arguments;
  std::string* const fields[] = {&arguments.sourceOhms, &arguments.loadOhms, &arguments.loadFarads};
  for (std::size_t i = 0; i < circuitTexts.size(); ++i) {
    if (!circuitTexts[i].empty()) *fields[i] = circuitTexts[i];
  }
  if (options.plain) {
    request.circuit = circuitOf(arguments);
    return plainRecord(makeDesign(request, files, driveC));
  }
  const Analysis analysis = checkedAnalysis(
      arguments, request, options.json ? ReportFormat::json : ReportFormat::csv, options.sets);
  request.circuit = analysis.circuit;
  return makeReportRecord(request, analysis, files, driveC);
}

}  // namespace tolvanek
