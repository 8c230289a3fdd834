// The analysis options of the design command: the tolerance spread, better part choices, another
// standard series, the loading-corrected band pass and the response plot. Each adds to the
// report of one design in its format; none changes the design the screens would make unless it
// asks for other parts (--series, --compensate).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "command/filter_design.h"
#include "command/report_formats.h"
#include "program/file_system.h"

namespace CLI {
class App;
}

namespace tolvanek {

// The analysis options as typed; the texts are checked when the command runs.
struct AnalysisArguments {
  bool spread = false;
  std::string samples;             // empty: 10000
  std::string seed;                // empty: 1
  std::string capacitorTolerance;  // percent; empty: 10
  bool alternatives = false;
  std::string series;  // E12, E24, E48, E96 or E192; empty: the drive C table of the tolerance
  bool compensate = false;
  std::string plot;  // FILE.svg or FILE.png; empty: no plot

  bool given() const {
    return spread || !samples.empty() || !seed.empty() || !capacitorTolerance.empty() ||
           alternatives || !series.empty() || compensate || !plot.empty();
  }
};

void addAnalysisOptions(CLI::App& command, AnalysisArguments& arguments);

// Makes the design of `request` with its analysis and writes the report in `format` to `out`
// (the plot first, to its file). Throws UsageFault for an option the command cannot take,
// DesignFailure when the design fails and PlotFileError when the plot cannot be written (no
// file is left behind then).
void writeAnalysedDesign(const DesignRequest& request, const AnalysisArguments& arguments,
                         ReportFormat format, FileSystem& files,
                         const std::filesystem::path& driveC, std::ostream& out);

}  // namespace tolvanek
