// The options of a design batch: checked once before its first line, then each line's design
// made with them as one design on the command line would be, the line's own circuit values in
// place of the options'.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "command/batch_lines.h"
#include "command/option_checks.h"
#include "command/report_record.h"
#include "command/report_writers.h"
#include "program/file_system.h"

namespace tolvanek {

struct BatchOptions {
  AnalysisArguments arguments;  // as typed, checked again with each line's request
  bool json = false;
  // No option but the circuit's: each line is its design alone, in its circuit when it has one.
  bool plain = true;
  Circuit circuit = {};             // the circuit options'
  CsvBatchColumns csvColumns = {};  // the circuit's columns also when the first line has them
  // The part sets, their stock files read once before the first line: every line takes the
  // same values, however long the batch, even if a file changes while it runs.
  PartSets sets = {};
};

// The options as a batch takes them, the part sets read. Throws UsageFault for --plot, which
// draws one design, and for options that no line could take (a value that cannot be read, a
// stock file that cannot be read or holds a line that is not a value, an option refused for
// every kind or for the format); an option refused only for some kinds (--compensate) fails
// those lines.
BatchOptions checkedBatchOptions(const AnalysisArguments& arguments, ReportFormat format);

// The design of a line's request and circuit values (texts by column, empty for none, checked
// already) with the batch's options. Throws UsageFault and DesignFailure.
ReportRecord recordOfLine(DesignRequest request, const BatchOptions& options,
                          const std::array<std::string, 3>& circuitTexts, FileSystem& files,
                          const std::filesystem::path& driveC);

}  // namespace tolvanek
