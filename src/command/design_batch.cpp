// The design command's batch: each line split, designed and written as its row at once.

#include "command/design_batch.h"

#include <array>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command/batch_lines.h"
#include "command/batch_options.h"
#include "command/buffered_files.h"
#include "command/filter_design.h"
#include "command/option_checks.h"
#include "command/report_writers.h"

namespace tolvanek {
namespace {

// A signal from outside ends the batch with the shell's convention: 128 + its number.
constexpr int kSignalStatusBase = 128;

// The names of the line's columns: "kind,frequency,upper,tolerance" and the circuit's.
std::string columnNames(const BatchColumns& columns) {
  std::string names = "kind,frequency,upper,tolerance";
  for (const CircuitColumn column : columns.circuit) {
    names += ',';
    names += kCircuitColumnNames[static_cast<std::size_t>(column)];
  }
  return names;
}

// The number of a line's fields, without the empty columns a spreadsheet may carry to the
// right of the table.
std::size_t fieldCount(const std::vector<std::string>& fields) {
  std::size_t count = fields.size();
  while (count > 4 && fields[count - 1].empty()) --count;
  return count;
}

// One line of a batch, split: its design, or the fault that stops it.
ReportRecord recordOfFields(const BatchFields& split, const BatchColumns& columns,
                            const BatchOptions& options, bool csvCircuit, FileSystem& files,
                            const std::filesystem::path& driveC) {
  if (!split.fault.empty()) throw UsageFault{split.fault};
  const std::vector<std::string>& fields = split.fields;
  const std::size_t count = fieldCount(fields);
  const std::size_t most = 4 + columns.circuit.size();
  if (count < 4 || count > most) {
    throw UsageFault{(most == 4 ? std::string("4") : "4 to " + std::to_string(most)) + " columns " +
                     columnNames(columns) + " wanted, not " + std::to_string(count)};
  }
  const std::string frequency = withoutDigitGroups(fields[1]);
  const std::string upper = withoutDigitGroups(fields[2]);
  const std::string tolerance = withoutDigitGroups(fields[3]);
  const std::optional<FilterKind> kind = filterKindNamed(fields[0]);
  const bool twoFrequencies = kind && kindInfo(*kind).frequencies == 2;
  const std::string_view frequencies[] = {frequency, upper};
  const std::size_t given = !upper.empty() || twoFrequencies ? 2 : 1;
  if (given == 2 && upper.empty()) {
    throw UsageFault{std::string(nameOf(*kind)) +
                     " takes two frequencies, lower then upper: the upper is empty"};
  }
  const DesignRequest request = requestOf(fields[0], {frequencies, given}, tolerance);
  // The line's own circuit values, each checked and named by its column.
  std::array<std::string, 3> circuit;
  for (std::size_t i = 4; i < count; ++i) {
    std::string text = withoutDigitGroups(fields[i]);
    if (text.empty()) continue;
    const auto column = static_cast<std::size_t>(columns.circuit[i - 4]);
    const auto which = static_cast<CircuitColumn>(column);
    circuitValueOf(kCircuitColumnNames[column], text, which == CircuitColumn::loadFarads,
                   which == CircuitColumn::sourceOhms);
    circuit[column] = std::move(text);
  }
  if (!csvCircuit && (!circuit[0].empty() || !circuit[1].empty() || !circuit[2].empty())) {
    throw UsageFault{"the circuit of this line has no columns in the CSV: name them in a header (" +
                     columnNames({}) + ") or give a circuit option"};
  }
  return recordOfLine(request, options, circuit, files, driveC);
}

// Whether the first line, a design, gives a circuit value: the CSV then has the circuit's
// columns.
bool givesCircuit(const BatchFields& split) {
  const std::size_t count = fieldCount(split.fields);
  for (std::size_t i = 4; i < count; ++i) {
    if (!split.fields[i].empty()) return true;
  }
  return false;
}

// The row of a line that failed, with what it said in place of a design's columns.
void appendFailureRow(std::string& row, long number, std::string_view line,
                      const BatchFields& split, const std::string& failure, bool json,
                      const CsvBatchColumns& columns) {
  if (json) {
    appendJsonFailureRow(row, number, line, failure);
    return;
  }
  const auto column = [&split](std::size_t index) {
    return index < split.fields.size() ? std::string_view(split.fields[index]) : std::string_view();
  };
  appendCsvBatchFailureRow(row, column(0), column(1), column(2), column(3), failure, columns);
}

// The row of a design: a plain one as the report's design alone, one with analysis options as
// the report's whole record.
void appendRow(std::string& row, const ReportRecord& record, const BatchOptions& options,
               const CsvBatchColumns& columns) {
  if (!options.json) {
    appendCsvBatchRow(row, record, columns);
  } else if (options.plain) {
    appendJsonRow(row, record.design);
  } else {
    appendJsonReportRow(row, record);
  }
}

// The batch's lines, one row each; stops at the first row that cannot be written.
int runBatchLines(std::istream& in, const BatchOptions& options, FileSystem& files,
                  const std::filesystem::path& driveC, RowSink& rows, std::ostream& err,
                  long& number) {
  int status = kDesignDone;
  // One row's text, its room kept from row to row.
  std::string row;
  const auto written = [&rows, &err, &number, &row] {
    if (rows.write(row)) return true;
    err << kMessagePrefix << "cannot write the "
        << (number == 0 ? "header row" : "row of line " + std::to_string(number)) << ": "
        << rows.fault() << "\n";
    return false;
  };
  CsvBatchColumns csv = options.csvColumns;
  // The CSV's header waits for the first line, which may name the circuit's columns.
  bool headerWritten = options.json;
  const auto writeHeader = [&] {
    headerWritten = true;
    row.clear();
    appendCsvBatchHeader(row, csv);
    const long line = std::exchange(number, 0);
    const bool done = written();
    number = line;
    return done;
  };
  BatchLineReader reader(in);
  std::string line;
  BatchFields split;      // the line's fields, their room kept from line to line
  BatchColumns columns;   // the columns of the lines, as a header names them
  bool firstLine = true;  // the first line that is not blank or a comment
  for (number = 1;; ++number) {
    const BatchLineRead read = reader.next(line);
    if (read == BatchLineRead::end) break;
    if (number == 1) line.erase(0, line.size() - withoutByteOrderMark(line).size());
    if (read == BatchLineRead::line && isBlankOrComment(line)) continue;
    const bool headerAllowed = std::exchange(firstLine, false);
    std::string failure;
    if (read == BatchLineRead::tooLong) {
      failure = "the line is longer than " + std::to_string(kLongestBatchLine) + " bytes";
      line.clear();
      split.fields.clear();
      split.fault.clear();
    } else {
      fieldsOf(line, split);
      if (headerAllowed) {
        if (std::optional<BatchColumns> header = headerColumnsOf(split.fields)) {
          if (!header->fault.empty()) {
            err << errorLine("line " + std::to_string(number) + ": " + header->fault, true);
            return kDesignUsage;
          }
          columns = std::move(*header);
          csv.circuit = csv.circuit || !columns.circuit.empty();
          if (!headerWritten && !writeHeader()) return kDesignFailed;
          continue;
        }
        csv.circuit = csv.circuit || givesCircuit(split);
      }
    }
    if (!headerWritten && !writeHeader()) return kDesignFailed;
    if (failure.empty()) {
      try {
        const ReportRecord record =
            recordOfFields(split, columns, options, options.json || csv.circuit, files, driveC);
        row.clear();
        appendRow(row, record, options, csv);
        if (!written()) return kDesignFailed;
        if (rows.stopSignal() != 0) return kSignalStatusBase + rows.stopSignal();
        continue;
      } catch (const UsageFault& fault) {
        failure = fault.message;
      } catch (const DesignFailure& fault) {
        failure = fault.message;
      }
    }
    status = kDesignFailed;
    // No batch message holds a sign that needs the locale's care, only the user's text.
    err << errorLine("line " + std::to_string(number) + ": " + failure, true);
    row.clear();
    appendFailureRow(row, number, line, split, failure, options.json, csv);
    if (!written()) return kDesignFailed;
    if (rows.stopSignal() != 0) return kSignalStatusBase + rows.stopSignal();
  }
  if (!headerWritten && !writeHeader()) return kDesignFailed;
  if (in.bad()) {
    err << kMessagePrefix << "the batch could not be read to its end\n";
    return kDesignUsage;
  }
  return status;
}

}  // namespace

int runDesignBatch(std::istream& in, const BatchOptions& options, FileSystem& files,
                   const std::filesystem::path& driveC, RowSink& rows, std::ostream& err) {
  BufferedFileSystem buffered(files);
  long number = 0;
  try {
    return runBatchLines(in, options, buffered, driveC, rows, err, number);
  } catch (const std::bad_alloc&) {
    // Every row before this line is written already.
    err << kMessagePrefix << "out of memory at line " << number << "\n";
    return kDesignFailed;
  }
}

int runDesignBatch(std::istream& in, const BatchOptions& options, FileSystem& files,
                   const std::filesystem::path& driveC, std::ostream& out, std::ostream& err) {
  StreamRows rows(out);
  return runDesignBatch(in, options, files, driveC, rows, err);
}

int runDesignBatch(std::istream& in, bool json, FileSystem& files,
                   const std::filesystem::path& driveC, std::ostream& out, std::ostream& err) {
  BatchOptions options;
  options.json = json;
  return runDesignBatch(in, options, files, driveC, out, err);
}

}  // namespace tolvanek
