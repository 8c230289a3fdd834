// The design command's batch: each line split, designed and written as its row at once.

#include "command/design_batch.h"

#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command/batch_lines.h"
#include "command/buffered_files.h"
#include "command/filter_design.h"
#include "command/option_checks.h"
#include "command/report_writers.h"

namespace tolvanek {
namespace {

// A signal from outside ends the batch with the shell's convention: 128 + its number.
constexpr int kSignalStatusBase = 128;

// One line of a batch, split: its design, or the fault that stops it.
DesignReport designOfFields(const BatchFields& split, FileSystem& files,
                            const std::filesystem::path& driveC, const Circuit& circuit) {
  if (!split.fault.empty()) throw UsageFault{split.fault};
  const std::vector<std::string>& fields = split.fields;
  // A spreadsheet may carry empty columns to the right of the table.
  std::size_t count = fields.size();
  while (count > 4 && fields[count - 1].empty()) --count;
  if (count != 4) {
    throw UsageFault{"4 columns kind,frequency,upper,tolerance wanted, not " +
                     std::to_string(count)};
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
  DesignRequest request = requestOf(fields[0], {frequencies, given}, tolerance);
  request.circuit = circuit;
  return makeDesign(request, files, driveC);
}

// The row of a line that failed, with what it said in place of a design's columns.
void appendFailureRow(std::string& row, long number, std::string_view line,
                      const BatchFields& split, const std::string& failure, bool json,
                      bool circuit) {
  if (json) {
    appendJsonFailureRow(row, number, line, failure);
    return;
  }
  const auto column = [&split](std::size_t index) {
    return index < split.fields.size() ? std::string_view(split.fields[index]) : std::string_view();
  };
  appendCsvFailureRow(row, column(0), column(1), column(2), column(3), failure, circuit);
}

// The batch's lines, one row each; stops at the first row that cannot be written.
int runBatchLines(std::istream& in, bool json, FileSystem& files,
                  const std::filesystem::path& driveC, RowSink& rows, std::ostream& err,
                  long& number, const Circuit& circuit) {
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
  if (!json) {
    appendCsvHeader(row, circuit.given);
    if (!written()) return kDesignFailed;
  }
  BatchLineReader reader(in);
  std::string line;
  BatchFields split;      // the line's fields, their room kept from line to line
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
      if (headerAllowed && isHeader(split.fields)) continue;
      try {
        const DesignReport report = designOfFields(split, files, driveC, circuit);
        row.clear();
        if (json) {
          appendJsonRow(row, report);
        } else {
          appendCsvRow(row, report);
        }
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
    appendFailureRow(row, number, line, split, failure, json, circuit.given);
    if (!written()) return kDesignFailed;
    if (rows.stopSignal() != 0) return kSignalStatusBase + rows.stopSignal();
  }
  if (in.bad()) {
    err << kMessagePrefix << "the batch could not be read to its end\n";
    return kDesignUsage;
  }
  return status;
}

}  // namespace

int runDesignBatch(std::istream& in, bool json, FileSystem& files,
                   const std::filesystem::path& driveC, RowSink& rows, std::ostream& err,
                   const Circuit& circuit) {
  BufferedFileSystem buffered(files);
  long number = 0;
  try {
    return runBatchLines(in, json, buffered, driveC, rows, err, number, circuit);
  } catch (const std::bad_alloc&) {
    // Every row before this line is written already.
    err << kMessagePrefix << "out of memory at line " << number << "\n";
    return kDesignFailed;
  }
}

int runDesignBatch(std::istream& in, bool json, FileSystem& files,
                   const std::filesystem::path& driveC, std::ostream& out, std::ostream& err,
                   const Circuit& circuit) {
  StreamRows rows(out);
  return runDesignBatch(in, json, files, driveC, rows, err, circuit);
}

}  // namespace tolvanek
