// The one dispatch of the design command's formats.

#include "command/report_writers.h"

#include <ostream>

#include "command/number_text.h"

namespace tolvanek {

// The switch has no default, so a format without a case would write nothing.
void writeReport(const ReportRecord& record, ReportFormat format, std::ostream& out) {
  switch (format) {
    case ReportFormat::text:
      writeTextReport(record, out);
      break;
    case ReportFormat::json:
      writeJsonReport(record, out);
      break;
    case ReportFormat::csv:
      // With a search the CSV holds the ranked results in place of the design's row, because the
      // two have different columns.
      if (record.search) {
        writeSearchCsv(record, out);
      } else {
        writeCsvReport(record, out);
      }
      break;
    case ReportFormat::spice:
      out << plainSpiceNetlist(record.design);
      break;
    case ReportFormat::ngspice:
      out << ngspiceNetlist(record.design);
      break;
    case ReportFormat::bom:
      writeBomReport(builtPartsOf(record), out);
      break;
    case ReportFormat::kicad:
      writeKicadSchematic(record.design, builtPartsOf(record), out);
      break;
  }
}

// The error is tested first, so the check for an exact null applies only when the figure's own
// value is wanted. An empty result tells the writer that there is no finite number to write.
std::optional<long double> writtenValue(const DesignReport& report, const WrittenFigure& written) {
  const AchievedFigure& figure = report.achieved[written.figure];
  if (written.error) return figure.errorPercent;
  if (figure.info->form == FigureForm::depth && isExactNull(figure.value)) return std::nullopt;
  return figure.value;
}

}  // namespace tolvanek
