// The design command: `tolvanek design KIND FREQUENCY...` and `tolvanek design --batch FILE`,
// a design without the screens and a report of what its parts achieve.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "command/analysis/plot_scene.h"
#include "command/batch_rows.h"
#include "command/option_checks.h"
#include "command/report_record.h"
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

// A design's record kept for further runs of the same design in other formats, as the web
// page's calculator makes them: a run whose options differ from the kept record's only in the
// format and the plot takes that record instead of making it again, so that a design's spread
// or search is worked out once for all of its files. Forget it whenever a file the design reads
// may have changed.
class DesignRecordCache {
 public:
  // The record for `options`, made by `make` unless the kept one is for the same design; it
  // carries `analysis`, the run's own.
  template <typename Make>
  ReportRecord recordFor(const DesignOptions& options, const Analysis& analysis, Make make) {
    if (!kept_ || !sameDesign(keptOptions_, options)) {
      kept_.reset();
      kept_ = make();
      keptOptions_ = options;
    }
    kept_->analysis = analysis;
    return *kept_;
  }
  // The plot the last run drew, when it drew one: each run forgets the one before.
  void forgetPlot() { plot_.reset(); }
  void keepPlot(PlotScene scene) { plot_ = std::move(scene); }
  const PlotScene* lastPlot() const { return plot_ ? &*plot_ : nullptr; }
  // The kept record when it is `options`' design.
  const ReportRecord* keptFor(const DesignOptions& options) const {
    return kept_ && sameDesign(keptOptions_, options) ? &*kept_ : nullptr;
  }
  void forget() { kept_.reset(), plot_.reset(); }

 private:
  static bool sameDesign(const DesignOptions& a, const DesignOptions& b);

  std::optional<ReportRecord> kept_;
  DesignOptions keptOptions_;
  std::optional<PlotScene> plot_;
};

// Runs the command; returns the exit status: 0 done, 1 a design failed (the check's message,
// no standard value large enough, a table fault), 2 a usage error. Reports go to `out`, every
// failure as one line "tolvanek: design: ..." to `err`. `in` is the batch's standard input.
// A batch's rows go to `batchRows`, or to `out` when it is null. Running out of memory is one
// line and status 1.
// With `cache`, a single design's record comes from it.
int runDesignCommand(const DesignOptions& options, FileSystem& files, std::istream& in,
                     std::ostream& out, std::ostream& err, RowSink* batchRows = nullptr,
                     DesignRecordCache* cache = nullptr);

}  // namespace tolvanek
