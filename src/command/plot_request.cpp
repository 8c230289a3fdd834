// The response plot's title and marks of a report.

#include "command/plot_request.h"

#include <string>
#include <vector>

#include "command/number_text.h"
#include "program/filter_kind.h"

namespace tolvanek {
// Builds the plot's title, marks and optional spread band from a report's record. The requested
// frequencies are marked first, with the flag true, and the achieved ones follow with it false.
// The achieved figures are worked out again from the design's parts rather than read from the
// report, which supplies the requests they are compared with.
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
  // The achieved figures, each with its error from the request or the depth it reaches; a
  // mark's figure is a place in the spread's figures.
  const Network& network = networkOf(parts.kind);
  for (const PlotMarkInfo& mark : network.marks) {
    // `mark.figure` indexes `figures` directly, but reaches the figure's description through
    // `spreadFigures`, so the two lists must keep the same order.
    const double hertz = figures[mark.figure];
    const FigureInfo& figure = network.figures[network.spreadFigures[mark.figure]];
    std::string label = std::string(mark.label) + " " + hertzText(hertz);
    // `depth` is itself a place in `figures`. A mark with neither a depth nor a request keeps its
    // bare frequency.
    if (mark.depth) {
      label += ", " + decibelText(figures[*mark.depth]);
    } else if (const auto requested = requestedFor(figure, report)) {
      label += " (" + shortSignedPercent(errorPercent(hertz, *requested)) + ")";
    }
    plot.marks.push_back({hertz, label, false});
  }
  if (record.spread) {
    // Percentages become fractions: 5 % is passed as 0.05.
    plot.spread = std::pair{report.request.tolerance / 100.0, analysis.capacitorTolerance / 100.0};
    plot.subtitle = "shaded: the magnitude over every corner of " + tolerance + " and " +
                    significantDigits(analysis.capacitorTolerance, 6) + " % capacitors";
  }
  plot.title = title;
  plot.step = analysis.stepPlot;
  return plot;
}

}  // namespace tolvanek
