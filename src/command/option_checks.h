// The design command's checks of what was typed: the kind, the frequencies and the tolerance of
// a design, the report format, and the analysis options, each refused in one line (UsageFault)
// before any design is made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command/analysis/plot_file.h"
#include "command/analysis/standard_series.h"
#include "command/filter_design.h"

namespace tolvanek {

enum class ReportFormat { text, json, csv, spice };

// The format named "text", "json", "csv" or "spice"; none named, text for one design and csv for
// a batch.
ReportFormat reportFormatOf(std::string_view name, bool batch);

// The request of one design from its kind, frequency texts and tolerance text (empty: 1).
DesignRequest requestOf(std::string_view kindText, std::span<const std::string_view> frequencies,
                        std::string_view tolerance);

// The analysis options as typed; the texts are checked when the command runs.
struct AnalysisArguments {
  bool spread = false;
  std::string samples;             // empty: 10000
  std::string seed;                // empty: 1
  std::string capacitorTolerance;  // percent; empty: 10
  bool alternatives = false;
  std::string series;  // E12, E24, E48, E96 or E192; empty: the drive C table of the tolerance
  bool compensate = false;
  std::string plot;        // FILE.svg or FILE.png; empty: no plot
  std::string sourceOhms;  // empty: 0
  std::string loadOhms;    // empty: open
  std::string loadFarads;  // empty: 0
  // The joint search: whether --search was given, its N (empty: 5) and --neighbours K.
  bool search = false;
  std::string searchBest;
  std::string neighbours;

  bool circuitGiven() const {
    return !sourceOhms.empty() || !loadOhms.empty() || !loadFarads.empty();
  }
  // Any option beside the circuit's (which a batch takes).
  bool analysisGiven() const {
    return spread || !samples.empty() || !seed.empty() || !capacitorTolerance.empty() ||
           alternatives || !series.empty() || compensate || !plot.empty() || search ||
           !neighbours.empty();
  }
};

// The analysis options once checked; as constructed, a plain design without any.
struct Analysis {
  bool spread = false;
  std::uint64_t samples = 10000;
  std::uint64_t seed = 1;
  double capacitorTolerance = 10;  // percent
  bool alternatives = false;
  std::optional<StandardSeries> series;
  bool compensate = false;
  std::filesystem::path plot;  // empty: no plot
  PlotFormat plotFormat = PlotFormat::svg;
  Circuit circuit = {};  // the source and the load; not given: an ideal source, an open output
  // The joint search: how many of the best it keeps (none: no search), and its K.
  std::optional<std::size_t> search;
  int neighbours = 3;
};

// The circuit options checked on their own (a batch takes them for every line).
Circuit circuitOf(const AnalysisArguments& arguments);

// The options checked against each other, the request and the format they are written in.
Analysis checkedAnalysis(const AnalysisArguments& arguments, const DesignRequest& request,
                         ReportFormat format);

// The start of every line the command writes to standard error.
inline constexpr std::string_view kMessagePrefix = "tolvanek: design: ";

// One line for standard error: what the user typed shown with its control characters escaped,
// the signs as the terminal can show them ("Ohm" and "u" without UTF-8).
std::string errorLine(std::string_view message, bool utf8);

}  // namespace tolvanek
