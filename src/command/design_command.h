// The design command: `tolvanek design KIND FREQUENCY...` and `tolvanek design --batch FILE`,
// a design without the screens and a report of what its parts achieve.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "command/batch_rows.h"
#include "command/option_checks.h"
#include "program/file_system.h"

namespace tolvanek {

// The command line of the design command, as typed.
struct DesignOptions {
  std::string kind;
  std::vector<std::string> frequencies;
  std::string tolerance;  // empty: 1
  std::string format;     // empty: text, csv for a batch
  std::string batch;      // a file, "-" for standard input; empty: one design from the line
  std::filesystem::path driveC;
  AnalysisArguments analysis;  // the spread, the alternatives, the series, the plot
  // The terminal's character set is UTF-8: the text report and the messages write the ohm and
  // micro signs; otherwise "Ohm" and "u". The command line takes it from the locale.
  bool utf8 = true;
};

// Runs the command; returns the exit status: 0 done, 1 a design failed (the check's message,
// no standard value large enough, a table fault), 2 a usage error. Reports go to `out`, every
// failure as one line "tolvanek: design: ..." to `err`. `in` is the batch's standard input.
// A batch's rows go to `batchRows`, or to `out` when it is null. Running out of memory is one
// line and status 1.
int runDesignCommand(const DesignOptions& options, FileSystem& files, std::istream& in,
                     std::ostream& out, std::ostream& err, RowSink* batchRows = nullptr);

}  // namespace tolvanek
