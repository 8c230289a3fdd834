// The design command: what was typed checked, the one design made and its report written, or
// the batch run.

#include "command/design_command.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>
#include <ostream>
#include <sstream>

#include "command/analysis/plot_file.h"
#include "command/analysis/response_plot.h"
#include "command/buffered_files.h"
#include "command/design_batch.h"
#include "command/plot_request.h"
#include "command/report_record.h"
#include "command/report_writers.h"
#include "console/printable_text.h"

namespace tolvanek {
namespace {

// Turns the typed options into one design's report or a batch run, and the failures it catches
// into a message and an exit status. A single design goes in order through the request, the
// checked analysis, the record, the plot file and the report; a batch has its options checked and
// its input opened, then runDesignBatch does the rest. The steps refuse by throwing, and the
// handlers at the end choose the status. A cache, when given, spares making the same record twice.
std::string inQuotes(std::string_view text) {
  return quotedText(text);
}

}  // namespace

bool DesignRecordCache::sameDesign(const DesignOptions& a, const DesignOptions& b) {
  // The plot and the format change only what is written of the record.
  AnalysisArguments aArguments = a.analysis, bArguments = b.analysis;
  // Cleared in the copies only, so runs to notch.svg and notch.png count as one design, while any
  // other differing argument makes a new record.
  aArguments.plot.clear(), bArguments.plot.clear();
  // Compared as typed: 1k and 1000 count as different designs, which costs only a second making.
  return a.kind == b.kind && a.frequencies == b.frequencies && a.tolerance == b.tolerance &&
         a.batch.empty() && b.batch.empty() && a.driveC == b.driveC && aArguments == bArguments;
}

int runDesignCommand(const DesignOptions& options, FileSystem& files, std::istream& in,
                     std::ostream& out, std::ostream& err, RowSink* batchRows,
                     DesignRecordCache* cache) {
  StreamRows outRows(out);
  RowSink& rows = batchRows != nullptr ? *batchRows : outRows;
  // Done before any check can throw, so that a refused run does not leave the plot of an earlier
  // one behind.
  if (cache) cache->forgetPlot();
  try {
    const ReportFormat format = reportFormatOf(options.format, !options.batch.empty());
    if (!options.batch.empty()) {
      if (!options.kind.empty() || !options.frequencies.empty()) {
        throw UsageFault{"--batch takes its designs from the file, not from the command line"};
      }
      if (!options.tolerance.empty()) {
        throw UsageFault{"--batch takes each tolerance from its line, not from --tolerance"};
      }
      if (format != ReportFormat::csv && format != ReportFormat::json) {
        throw UsageFault{"--batch writes csv or json, not " + inQuotes(options.format)};
      }
      const BatchOptions batch = checkedBatchOptions(options.analysis, format);
      if (options.batch == "-") return runDesignBatch(in, batch, files, options.driveC, rows, err);
      std::ifstream file(options.batch, std::ios::binary);
      std::error_code folderError;
      // A folder can be opened for reading and fail only at the first read, so it is looked for
      // here.
      if (file && std::filesystem::is_directory(options.batch, folderError)) {
        throw UsageFault{"cannot read the batch file " + inQuotes(options.batch) +
                         ": it is a folder"};
      }
      if (!file) {
        throw UsageFault{"cannot read the batch file " + inQuotes(options.batch) + ": " +
                         std::strerror(errno)};
      }
      return runDesignBatch(file, batch, files, options.driveC, rows, err);
    }
    if (options.kind.empty()) {
      throw UsageFault{"give a KIND and its frequencies, or --batch FILE (see --help)"};
    }
    const std::vector<std::string_view> frequencies(options.frequencies.begin(),
                                                    options.frequencies.end());
    DesignRequest request = requestOf(options.kind, frequencies, options.tolerance);
    const Analysis analysis = checkedAnalysis(options.analysis, request, format);
    // Must come before make runs: the lambda holds the request by reference, and the loaded
    // figures are worked out only when the request carries the circuit.
    request.circuit = analysis.circuit;
    BufferedFileSystem buffered(files);
    const auto make = [&] { return makeReportRecord(request, analysis, buffered, options.driveC); };
    const ReportRecord record = cache ? cache->recordFor(options, analysis, make) : make();
    // The plot first, to its file; no report is written when it cannot be.
    if (!analysis.plot.empty()) {
      PlotScene scene = responsePlot(plotRequestOf(record));
      writePlot(analysis.plot, analysis.plotFormat, scene);
      // Kept only once the file is written; a throw from writePlot leaves the cache without a
      // plot.
      if (cache) cache->keepPlot(std::move(scene));
    }
    // A text report for a terminal without UTF-8 is made first, then its signs written out.
    std::ostringstream ascii;
    std::ostream& report = format == ReportFormat::text && !options.utf8 ? ascii : out;
    writeReport(record, format, report);
    if (&report == &ascii) out << withAsciiSigns(ascii.str());
    // Buffered text may fail only when it is flushed, on a full disk for one, so the stream is
    // tested after this.
    out.flush();
    if (!out) {
      err << kMessagePrefix << "the report could not be written\n";
      return kDesignFailed;
    }
    return kDesignDone;
  } catch (const UsageFault& fault) {
    err << errorLine(fault.message, options.utf8);
    return kDesignUsage;
  } catch (const DesignFailure& failure) {
    err << errorLine(failure.message, options.utf8);
    return kDesignFailed;
  } catch (const PlotFileError& error) {
    err << errorLine(error.what(), options.utf8);
    return kDesignFailed;
  } catch (const std::bad_alloc&) {
    out.flush();
    // Fixed text straight to the stream: no message has to be put together when memory has run
    // out.
    err << kMessagePrefix << "out of memory\n";
    return kDesignFailed;
  }
}

}  // namespace tolvanek
