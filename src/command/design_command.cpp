// The design command's line, its checks of what was typed, and the batch.

#include "command/design_command.h"

#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <utility>

#include "command/analysis/plot_file.h"
#include "command/batch_lines.h"
#include "command/batch_rows.h"
#include "command/buffered_files.h"
#include "command/filter_design.h"
#include "command/frequency_reader.h"
#include "command/report_formats.h"
#include "console/printable_text.h"

namespace tolvanek {
namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
// A signal from outside ends the batch with the shell's convention: 128 + its number.
constexpr int kSignalStatusBase = 128;

const std::string kPrefix = "tolvanek: design: ";
const std::string kExamples = "write it as 1000, 1e3, 1k, 4k7, 2.2M, 1meg, 15kHz or 60Hz";

std::string inQuotes(std::string_view text) {
  return quotedText(text);
}

double frequencyOf(std::string_view text) {
  const std::optional<double> value = readFrequency(text);
  if (!value) throw UsageFault{inQuotes(text) + " is not a frequency: " + kExamples};
  return *value;
}

FilterKind kindOf(std::string_view text) {
  const std::optional<FilterKind> kind = filterKindNamed(text);
  if (!kind) {
    throw UsageFault{"unknown kind " + inQuotes(text) + ": choose " + kindNameChoices() +
                     " (any case, low-pass too)"};
  }
  return *kind;
}

int toleranceOf(std::string_view text) {
  if (text.empty()) return 1;
  const std::optional<int> tolerance = toleranceNamed(text);
  if (!tolerance) throw UsageFault{"tolerance " + inQuotes(text) + " is not 1, 5 or 10 (percent)"};
  return *tolerance;
}

// "1 kHz" typed as two words on a command line: the unit arrives as a frequency of its own.
void refuseSeparateUnits(const std::vector<std::string_view>& frequencies) {
  for (std::size_t i = 1; i < frequencies.size(); ++i) {
    const std::string_view number = frequencies[i - 1], unit = frequencies[i];
    if (unit.find_first_of("0123456789") != std::string_view::npos || readFrequency(unit) ||
        !readFrequency(number) || !readFrequency(std::string(number) + std::string(unit))) {
      continue;
    }
    throw UsageFault{inQuotes(unit) + " after " + inQuotes(number) + " is a unit: write " +
                     printableText(number) + printableText(unit) + ", or quote " +
                     inQuotes(std::string(number) + " " + std::string(unit)) + " as one argument"};
  }
}

// The request of one design from its kind, frequency texts and tolerance text.
DesignRequest requestOf(std::string_view kindText, const std::vector<std::string_view>& frequencies,
                        std::string_view tolerance) {
  DesignRequest request;
  request.kind = kindOf(kindText);
  refuseSeparateUnits(frequencies);
  const std::size_t wanted = kindInfo(request.kind).frequencies;
  if (frequencies.size() != wanted) {
    throw UsageFault{
        std::string(nameOf(request.kind)) +
        (wanted == 2 ? " takes two frequencies, lower then upper" : " takes one frequency") +
        ", not " + std::to_string(frequencies.size())};
  }
  request.frequency = frequencyOf(frequencies[0]);
  if (wanted == 2) request.upper = frequencyOf(frequencies[1]);
  request.tolerance = toleranceOf(tolerance);
  return request;
}

void writeReport(const DesignReport& report, ReportFormat format, std::ostream& out) {
  switch (format) {
    case ReportFormat::text:
      out << textReport(report);
      break;
    case ReportFormat::json:
      out << jsonReport(report).dump(2) << "\n";
      break;
    case ReportFormat::csv:
      out << csvHeader() << "\n" << csvRow(report) << "\n";
      break;
    case ReportFormat::spice:
      out << spiceNetlist(report);
      break;
  }
}

// One line of a batch, split: its design, or the fault that stops it.
DesignReport designOfFields(const BatchFields& split, FileSystem& files,
                            const std::filesystem::path& driveC) {
  if (!split.fault.empty()) throw UsageFault{split.fault};
  std::vector<std::string> columns = split.fields;
  // A spreadsheet may carry empty columns to the right of the table.
  while (columns.size() > 4 && columns.back().empty()) columns.pop_back();
  if (columns.size() != 4) {
    throw UsageFault{"4 columns kind,frequency,upper,tolerance wanted, not " +
                     std::to_string(columns.size())};
  }
  for (std::size_t i = 1; i < 4; ++i) columns[i] = withoutDigitGroups(columns[i]);
  const std::optional<FilterKind> kind = filterKindNamed(columns[0]);
  const bool twoFrequencies = kind && kindInfo(*kind).frequencies == 2;
  std::vector<std::string_view> frequencies{columns[1]};
  if (!columns[2].empty() || twoFrequencies) frequencies.push_back(columns[2]);
  if (frequencies.size() == 2 && frequencies[1].empty()) {
    throw UsageFault{std::string(nameOf(*kind)) +
                     " takes two frequencies, lower then upper: the upper is empty"};
  }
  return makeDesign(requestOf(columns[0], frequencies, columns[3]), files, driveC);
}

// One line for standard error: what the user typed shown with its control characters escaped,
// the signs as the terminal can show them.
std::string errorLine(std::string_view message, bool utf8) {
  const std::string line = printableText(message);
  return kPrefix + (utf8 ? line : withAsciiSigns(line)) + "\n";
}

// Whether the character set of the user's locale is UTF-8.
bool localeIsUtf8() {
  const char* previous = std::setlocale(LC_CTYPE, nullptr);
  const std::string restore = previous ? previous : "C";
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  std::setlocale(LC_CTYPE, restore.c_str());
  return utf8;
}

// The row of a line that failed, with what it said in place of a design's columns.
std::string failureRow(long number, std::string_view line, const BatchFields& split,
                       const std::string& failure, bool json) {
  if (json) {
    const nlohmann::ordered_json row = {{"line", number}, {"input", line}, {"error", failure}};
    return row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  }
  const auto column = [&split](std::size_t index) {
    return index < split.fields.size() ? std::string_view(split.fields[index]) : std::string_view();
  };
  return csvFailureRow(column(0), column(1), column(2), column(3), failure) + "\n";
}

// The batch's lines, one row each; stops at the first row that cannot be written.
int runBatchLines(std::istream& in, bool json, FileSystem& files,
                  const std::filesystem::path& driveC, RowSink& rows, std::ostream& err,
                  long& number) {
  int status = kDone;
  const auto written = [&rows, &err, &number](const std::string& row) {
    if (rows.write(row)) return true;
    err << kPrefix + "cannot write the " +
               (number == 0 ? "header row" : "row of line " + std::to_string(number)) + ": " +
               rows.fault() + "\n";
    return false;
  };
  if (!json && !written(csvHeader() + "\n")) return kFailed;
  BatchLineReader reader(in);
  std::string line;
  bool firstLine = true;  // the first line that is not blank or a comment
  for (number = 1;; ++number) {
    const BatchLineRead read = reader.next(line);
    if (read == BatchLineRead::end) break;
    if (number == 1) line.erase(0, line.size() - withoutByteOrderMark(line).size());
    if (read == BatchLineRead::line && isBlankOrComment(line)) continue;
    const bool headerAllowed = std::exchange(firstLine, false);
    BatchFields split;
    std::string failure;
    if (read == BatchLineRead::tooLong) {
      failure = "the line is longer than " + std::to_string(kLongestBatchLine) + " bytes";
      line.clear();
    } else {
      split = fieldsOf(line);
      if (headerAllowed && isHeader(split.fields)) continue;
      try {
        const DesignReport report = designOfFields(split, files, driveC);
        if (!written((json ? jsonReport(report).dump() : csvRow(report)) + "\n")) return kFailed;
        if (rows.stopSignal() != 0) return kSignalStatusBase + rows.stopSignal();
        continue;
      } catch (const UsageFault& fault) {
        failure = fault.message;
      } catch (const DesignFailure& fault) {
        failure = fault.message;
      }
    }
    status = kFailed;
    // No batch message holds a sign that needs the locale's care, only the user's text.
    err << errorLine("line " + std::to_string(number) + ": " + failure, true);
    if (!written(failureRow(number, line, split, failure, json))) return kFailed;
    if (rows.stopSignal() != 0) return kSignalStatusBase + rows.stopSignal();
  }
  if (in.bad()) {
    err << kPrefix << "the batch could not be read to its end\n";
    return kUsage;
  }
  return status;
}

}  // namespace

int runDesignBatch(std::istream& in, bool json, FileSystem& files,
                   const std::filesystem::path& driveC, RowSink& rows, std::ostream& err) {
  BufferedFileSystem buffered(files);
  long number = 0;
  try {
    return runBatchLines(in, json, buffered, driveC, rows, err, number);
  } catch (const std::bad_alloc&) {
    // Every row before this line is written already.
    err << kPrefix << "out of memory at line " << number << "\n";
    return kFailed;
  }
}

int runDesignBatch(std::istream& in, bool json, FileSystem& files,
                   const std::filesystem::path& driveC, std::ostream& out, std::ostream& err) {
  StreamRows rows(out);
  return runDesignBatch(in, json, files, driveC, rows, err);
}

int runDesignCommand(const DesignOptions& options, FileSystem& files, std::istream& in,
                     std::ostream& out, std::ostream& err, RowSink* batchRows) {
  StreamRows outRows(out);
  RowSink& rows = batchRows != nullptr ? *batchRows : outRows;
  try {
    const std::optional<ReportFormat> format =
        options.format.empty() ? (options.batch.empty() ? ReportFormat::text : ReportFormat::csv)
                               : reportFormatNamed(options.format);
    if (!format) {
      throw UsageFault{"format " + inQuotes(options.format) + " is not text, json, csv or spice"};
    }
    if (!options.batch.empty()) {
      if (!options.kind.empty() || !options.frequencies.empty()) {
        throw UsageFault{"--batch takes its designs from the file, not from the command line"};
      }
      if (!options.tolerance.empty()) {
        throw UsageFault{"--batch takes each tolerance from its line, not from --tolerance"};
      }
      if (options.analysis.given()) {
        throw UsageFault{"--batch makes its designs without the analysis options"};
      }
      if (*format != ReportFormat::csv && *format != ReportFormat::json) {
        throw UsageFault{"--batch writes csv or json, not " + inQuotes(options.format)};
      }
      const bool json = *format == ReportFormat::json;
      if (options.batch == "-") return runDesignBatch(in, json, files, options.driveC, rows, err);
      std::ifstream file(options.batch, std::ios::binary);
      std::error_code folderError;
      if (file && std::filesystem::is_directory(options.batch, folderError)) {
        throw UsageFault{"cannot read the batch file " + inQuotes(options.batch) +
                         ": it is a folder"};
      }
      if (!file) {
        throw UsageFault{"cannot read the batch file " + inQuotes(options.batch) + ": " +
                         std::strerror(errno)};
      }
      return runDesignBatch(file, json, files, options.driveC, rows, err);
    }
    if (options.kind.empty()) {
      throw UsageFault{"give a KIND and its frequencies, or --batch FILE (see --help)"};
    }
    const std::vector<std::string_view> frequencies(options.frequencies.begin(),
                                                    options.frequencies.end());
    const DesignRequest request = requestOf(options.kind, frequencies, options.tolerance);
    BufferedFileSystem buffered(files);
    // A text report for a terminal without UTF-8 is made first, then its signs written out.
    std::ostringstream ascii;
    std::ostream& report = *format == ReportFormat::text && !options.utf8 ? ascii : out;
    if (options.analysis.given()) {
      writeAnalysedDesign(request, options.analysis, *format, buffered, options.driveC, report);
    } else {
      writeReport(makeDesign(request, buffered, options.driveC), *format, report);
    }
    if (&report == &ascii) out << withAsciiSigns(ascii.str());
    out.flush();
    if (!out) {
      err << kPrefix << "the report could not be written\n";
      return kFailed;
    }
    return kDone;
  } catch (const UsageFault& fault) {
    err << errorLine(fault.message, options.utf8);
    return kUsage;
  } catch (const DesignFailure& failure) {
    err << errorLine(failure.message, options.utf8);
    return kFailed;
  } catch (const PlotFileError& error) {
    err << errorLine(error.what(), options.utf8);
    return kFailed;
  } catch (const std::bad_alloc&) {
    out.flush();
    err << kPrefix << "out of memory\n";
    return kFailed;
  }
}

DesignCommandLine::DesignCommandLine(CLI::App& cli, std::filesystem::path defaultDriveC) {
  options_.driveC = std::move(defaultDriveC);
  command_ = cli.add_subcommand(
      "design",
      "Design a filter without the screens and report what its parts achieve.\n"
      "KIND is lowpass, highpass, notch (one FREQUENCY) or bandpass (two: lower, upper).");
  command_->add_option("kind", options_.kind,
                       "lowpass, highpass, bandpass or notch, in any case, low-pass too");
  command_->add_option("frequency", options_.frequencies,
                       "Hertz, written 1000, 1e3, 1k, 4k7, 2.2M, 1meg, 15kHz or 60hz (m is milli, "
                       "M and meg mega; the unit in any case)");
  command_->add_option("--tolerance", options_.tolerance,
                       "Resistor tolerance in percent: 1 (the default), 5 or 10; 5% is 5");
  command_->add_option("--format", options_.format,
                       "text (the default), json, csv or spice; csv or json with --batch");
  command_->add_option("--batch", options_.batch,
                       "One design per line kind,frequency,upper,tolerance (- for standard input)");
  command_
      ->add_option("--drive-c", options_.driveC,
                   "Folder that stands for drive C: (resistor tables)")
      ->capture_default_str();
  addAnalysisOptions(*command_, options_.analysis);
  command_->footer(
      "Examples:\n"
      "  tolvanek design lowpass 1k --tolerance 5\n"
      "  tolvanek design highpass 15kHz --tolerance 10 --format json\n"
      "  tolvanek design bandpass 50 5k --format csv\n"
      "  tolvanek design notch 60Hz --tolerance 5 --format spice > notch.cir && ngspice -b "
      "notch.cir\n"
      "  printf 'lowpass,1k,,5\\nbandpass,50,5000,1\\n' | tolvanek design --batch - --format json\n"
      "  tolvanek design notch 60 --tolerance 5 --spread --cap-tolerance 5 --plot notch.svg\n"
      "  tolvanek design bandpass 50 5k --compensate --series E96 --alternatives\n"
      "\n"
      "Exit status: 0 done, 1 a design failed (a refused frequency, no standard resistor large\n"
      "enough, a resistor table that cannot be read, a row that cannot be written), 2 a usage\n"
      "error; a batch stopped by SIGINT, SIGTERM or SIGHUP ends with 128 + the signal's number.");
}

int DesignCommandLine::run(FileSystem& files) {
  options_.utf8 = localeIsUtf8();
  if (options_.batch.empty()) {
    return runDesignCommand(options_, files, std::cin, std::cout, std::cerr);
  }
  // A batch writes its rows straight to standard output, each in one piece.
  std::cout.flush();
  DescriptorRows rows(STDOUT_FILENO);
  return runDesignCommand(options_, files, std::cin, std::cout, std::cerr, &rows);
}

}  // namespace tolvanek
