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
#include "command/part_sets.h"

namespace tolvanek {

enum class ReportFormat { text, json, csv, spice, ngspice, bom, kicad };

// The format named "text", "json", "csv", "spice", "ngspice", "bom" or "kicad"; none named, text
// for one design and csv for a batch.
ReportFormat reportFormatOf(std::string_view name, bool batch);
// The format's name as typed.
std::string_view nameOf(ReportFormat format);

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
  // The part sets: --capacitors, --cap-range, --resistors, --min-ohms, --max-ohms.
  PartSetArguments partSets;
  // The further figures: frequencies to give the gain and phase at, and which figures ("basic"
  // or "all"; empty: the further ones with a circuit or --at).
  std::vector<std::string> at;
  std::string figures;
  // The joint search: whether --search was given, its N (empty: 5) and --neighbours K.
  bool search = false;
  std::string searchBest;
  std::string neighbours;

  bool operator==(const AnalysisArguments&) const = default;

  bool circuitGiven() const {
    return !sourceOhms.empty() || !loadOhms.empty() || !loadFarads.empty();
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
  // The part sets, --series among them (`series` is the resistors' series when they have one).
  PartSets sets;
  // The further figures: the gain and phase at each of `at` (hertz), the kind's further
  // figures, and the step response as a third panel of the plot.
  std::vector<double> at;
  bool furtherFigures = false;
  bool stepPlot = false;
  // The joint search: how many of the best it keeps (none: no search), and its K.
  std::optional<std::size_t> search;
  int neighbours = 3;
};

// The circuit options checked on their own (a batch takes them for every line).
Circuit circuitOf(const AnalysisArguments& arguments);
// A resistance or a capacitance as typed, `name` (an option, a batch's column) naming it in the
// message: a number as frequencies are written, its unit optional. Resistances above 0 (with
// `zeroAllowed` 0 too, as for a source), capacitances 0 or above, all finite.
long double circuitValueOf(std::string_view name, const std::string& text, bool farads,
                           bool zeroAllowed);

// The options checked against each other, the request and the format they are written in.
Analysis checkedAnalysis(const AnalysisArguments& arguments, const DesignRequest& request,
                         ReportFormat format);

// The part sets of the options, series built and stock files read, after the checks that come
// before them above: a fault is the one checkedAnalysis would report first for any request.
PartSets checkedPartSets(const AnalysisArguments& arguments, ReportFormat format);
// checkedAnalysis with the sets of checkedPartSets for these options and format, so that a batch
// reads its stock files once for all its lines.
Analysis checkedAnalysis(const AnalysisArguments& arguments, const DesignRequest& request,
                         ReportFormat format, PartSets sets);

// The start of every line the command writes to standard error.
inline constexpr std::string_view kMessagePrefix = "tolvanek: design: ";

// One line for standard error: what the user typed shown with its control characters escaped,
// the signs as the terminal can show them ("Ohm" and "u" without UTF-8).
std::string errorLine(std::string_view message, bool utf8);

}  // namespace tolvanek
