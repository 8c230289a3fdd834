// The one dispatch of the design command's formats.

#include "command/report_writers.h"

#include <ostream>

namespace tolvanek {

void writeReport(const ReportRecord& record, ReportFormat format, std::ostream& out) {
  switch (format) {
    case ReportFormat::text:
      writeTextReport(record, out);
      break;
    case ReportFormat::json:
      writeJsonReport(record, out);
      break;
    case ReportFormat::csv:
      writeCsvReport(record, out);
      break;
    case ReportFormat::spice:
      out << spiceNetlist(record.design);
      break;
  }
}

}  // namespace tolvanek
