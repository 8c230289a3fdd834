// The further figures' options checked.

#include "command/figure_options.h"

#include <cmath>

#include "command/frequency_reader.h"
#include "console/printable_text.h"

namespace tolvanek {

void checkFigureOptions(const AnalysisArguments& a, ReportFormat format, Analysis& analysis) {
  for (std::size_t i = 0; i < a.at.size(); ++i) {
    const std::string& text = a.at[i];
    const std::optional<double> hertz = readFrequency(text);
    if (hertz && *hertz > 0 && std::isfinite(*hertz)) {
      analysis.at.push_back(*hertz);
      continue;
    }
    // "--at 50 Hz": the unit arrives as a frequency of its own.
    if (!hertz && i > 0 && text.find_first_of("0123456789") == std::string::npos &&
        readFrequency(a.at[i - 1] + text)) {
      throw UsageFault{"--at " + quotedText(text) + " after " + quotedText(a.at[i - 1]) +
                       " is a unit: write " + printableText(a.at[i - 1]) + printableText(text)};
    }
    throw UsageFault{"--at " + quotedText(text) +
                     " is not a frequency above 0: write it as 50, 1k, 4k7 or 60Hz"};
  }
  if (!a.figures.empty() && a.figures != "basic" && a.figures != "all") {
    throw UsageFault{"--figures " + quotedText(a.figures) + " is not basic or all"};
  }
  const bool all = a.figures == "all";
  const bool reports =
      format == ReportFormat::text || format == ReportFormat::json || format == ReportFormat::csv;
  if (!reports && (all || !analysis.at.empty())) {
    throw UsageFault{std::string(all ? "--figures all" : "--at") +
                     " writes text, json or csv, not " + std::string(nameOf(format))};
  }
  // Asked for by name, or shown as what a circuit or a frequency of their own adds.
  analysis.furtherFigures =
      all || (a.figures.empty() && (analysis.circuit.given || !analysis.at.empty()));
  analysis.stepPlot = all && !analysis.plot.empty();
}

}  // namespace tolvanek
