// What the response plot of a report shows (--plot): its title, the requested and achieved
// frequencies marked, and with the spread the band over every corner of the parts.
#pragma once

#include "command/analysis/response_plot.h"
#include "command/report_record.h"

namespace tolvanek {

ResponsePlotRequest plotRequestOf(const ReportRecord& record);

}  // namespace tolvanek
