// The response plot's title and marks of a report.

#include "command/plot_request.h"

#include <string>
#include <vector>

#include "command/number_text.h"
#include "program/filter_kind.h"

namespace tolvanek {
ResponsePlotRequest plotRequestOf(const ReportRecord& record) {
  const DesignReport& report = record.design;
  const Analysis& analysis = record.analysis;
  ResponsePlotRequest plot;
  const DesignParts parts = partsOf(report);
  plot.design = parts;
  std::string title(kindInfo(parts.kind).title);
  const std::string tolerance = std::to_string(report.request.tolerance) + " % resistors";
  if (kindInfo(parts.kind).frequencies == 2) {
    title += " " + hertzText(report.lowerCutoff) + " to " + hertzText(report.upperCutoff);
    plot.marks = {{report.lowerCutoff, "requested " + hertzText(report.lowerCutoff), true},
                  {report.upperCutoff, "requested " + hertzText(report.upperCutoff), true}};
  } else {
    title += " " + hertzText(report.cutoff);
    plot.marks = {{report.cutoff, "requested " + hertzText(report.cutoff), true}};
  }
  title += ", " + tolerance + " (" + report.table + ")";
  const std::vector<double> figures = figuresOf(parts);
  switch (parts.kind) {
    case FilterKind::lowPass:
    case FilterKind::highPass:
      plot.marks.push_back({figures[0],
                            "cutoff " + hertzText(figures[0]) + " (" +
                                shortSignedPercent(errorPercent(figures[0], report.cutoff)) + ")",
                            false});
      break;
    case FilterKind::bandPass:
      plot.marks.push_back({figures[0],
                            "lower edge " + hertzText(figures[0]) + " (" +
                                shortSignedPercent(errorPercent(figures[0], report.lowerCutoff)) +
                                ")",
                            false});
      plot.marks.push_back({figures[1],
                            "upper edge " + hertzText(figures[1]) + " (" +
                                shortSignedPercent(errorPercent(figures[1], report.upperCutoff)) +
                                ")",
                            false});
      break;
    case FilterKind::notch:
      plot.marks.push_back(
          {figures[0], "notch " + hertzText(figures[0]) + ", " + decibelText(figures[1]), false});
      break;
  }
  if (record.spread) {
    plot.spread = std::pair{report.request.tolerance / 100.0, analysis.capacitorTolerance / 100.0};
    plot.subtitle = "shaded: the magnitude over every corner of " + tolerance + " and " +
                    significantDigits(analysis.capacitorTolerance, 6) + " % capacitors";
  }
  plot.title = title;
  return plot;
}

}  // namespace tolvanek
