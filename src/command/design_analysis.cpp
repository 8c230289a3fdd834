// The design command's analysis: the options read and checked, the design made with the parts
// they ask for, and the spread, the alternatives, the compensation and the plot added to the
// report in each format.

#include "command/design_analysis.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>

#include "command/analysis/band_pass_compensation.h"
#include "command/analysis/design_spread.h"
#include "command/analysis/plot_file.h"
#include "command/analysis/response_plot.h"
#include "command/analysis/standard_series.h"
#include "console/console.h"
#include "console/printable_text.h"
#include "console/program_end.h"
#include "console/single_precision.h"
#include "design/resistor_tables.h"

namespace tolvanek {
namespace {

// Takes the analysis options from raw text to a finished report. The text is first checked into an
// Analysis, so a wrong option is refused before a table is opened. The design is then made either
// as the screens make it or, with a series or the compensation, by snapping targets to standard
// values here. The spread and the alternatives are worked out from the finished report's parts,
// and the alternatives read on in the values the design carries with it. The plot is written next
// and the report last, in one of four formats that share the same results.
constexpr std::uint64_t kMostSamples = 100'000'000;

// A plain number to six digits: "45.9783", "4006.0" is "4006".
std::string plain(double value) {
  // Six significant digits with a sign, a point and an exponent, as in -1.23457e-308, take 13
  // characters, so 32 leave room for every double.
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string inQuotes(std::string_view text) {
  return quotedText(text);
}

// The options once checked.
struct Analysis {
  bool spread = false;
  // These defaults stand when an option's text is empty. The help texts in addAnalysisOptions
  // quote them (10000, 1 and 10), so a change here needs one there.
  std::uint64_t samples = 10000;
  std::uint64_t seed = 1;
  double capacitorTolerance = 10;  // percent
  bool alternatives = false;
  // Empty means the resistors come from the drive C table that the requested tolerance selects.
  std::optional<StandardSeries> series;
  bool compensate = false;
  // An empty path means no plot, and plotFormat then has no meaning.
  std::filesystem::path plot;
  PlotFormat plotFormat = PlotFormat::svg;
};

std::optional<std::uint64_t> wholeNumber(std::string_view text) {
  std::uint64_t value = 0;
  // For an unsigned value from_chars takes digits only: no sign, no leading space. A number too
  // large for 64 bits comes back as an error, not wrapped round.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end must be the end of the text, or "12x" would pass as 12.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  return value;
}

// Checks the options one after another and throws a UsageFault at the first that fails, so the
// order here decides which message a user with several mistakes sees. No table is opened.
Analysis analysisOf(const AnalysisArguments& a, const DesignRequest& request, ReportFormat format) {
  Analysis analysis;
  analysis.spread = a.spread;
  // These three mean something only for the spread. Given without it they are refused rather than
  // silently ignored; empty text counts as not given.
  for (const auto& [name, text] : {std::pair{"--samples", &a.samples},
                                   {"--seed", &a.seed},
                                   {"--cap-tolerance", &a.capacitorTolerance}}) {
    if (!text->empty() && !a.spread) throw UsageFault{std::string(name) + " goes with --spread"};
  }
  if (!a.samples.empty()) {
    const auto samples = wholeNumber(a.samples);
    // The message below writes the limit out in digits, as does the help text, so both must follow
    // kMostSamples.
    if (!samples || *samples == 0 || *samples > kMostSamples) {
      throw UsageFault{"--samples " + inQuotes(a.samples) +
                       " is not a whole number from 1 to 100000000"};
    }
    analysis.samples = *samples;
  }
  if (!a.seed.empty()) {
    const auto seed = wholeNumber(a.seed);
    if (!seed) {
      throw UsageFault{"--seed " + inQuotes(a.seed) +
                       " is not a whole number from 0 to 18446744073709551615"};
    }
    analysis.seed = *seed;
  }
  if (!a.capacitorTolerance.empty()) {
    double percent = -1;
    std::string_view t = a.capacitorTolerance;
    // "5%" and "5 %" as well as "5".
    if (t.ends_with('%')) {
      // One percent sign and one space before it are taken off. "5 %" leaves "5"; "%" leaves
      // nothing and is refused below; two spaces leave "5 ", which fails the test that all the
      // text was read.
      t.remove_suffix(1);
      if (t.ends_with(' ')) t.remove_suffix(1);
    }
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), percent);
    // from_chars also reads "nan" and "inf". The range is tested as a negated condition because
    // every comparison with NaN is false, so NaN is refused along with -1 and 100.
    if (t.empty() || error != std::errc() || end != t.data() + t.size() ||
        !(percent >= 0 && percent < 100)) {
      throw UsageFault{"--cap-tolerance " + inQuotes(a.capacitorTolerance) +
                       " is not a percentage of at least 0 and below 100"};
    }
    analysis.capacitorTolerance = percent;
  }
  analysis.alternatives = a.alternatives;
  if (!a.series.empty()) {
    analysis.series = seriesNamed(a.series);
    if (!analysis.series) {
      throw UsageFault{"unknown series " + inQuotes(a.series) +
                       ": choose E12, E24, E48, E96 or E192"};
    }
  }
  analysis.compensate = a.compensate;
  // The correction works out R1 and R2 for a band pass alone. alternativesOf relies on this check
  // when it takes exact values for those two resistors.
  if (a.compensate && request.kind != FilterKind::bandPass) {
    throw UsageFault{"--compensate is for a " + std::string(nameOf(FilterKind::bandPass)) +
                     " only"};
  }
  if (!a.plot.empty()) {
    const auto plotFormat = plotFormatOf(a.plot);
    if (!plotFormat)
      throw UsageFault{"--plot " + inQuotes(a.plot) + ": name a FILE.svg or FILE.png"};
    analysis.plot = a.plot;
    analysis.plotFormat = *plotFormat;
  }
  // A netlist has no place for either result. When both options are given the message names
  // --spread.
  if (format == ReportFormat::spice && (analysis.spread || analysis.alternatives)) {
    throw UsageFault{std::string(analysis.spread ? "--spread" : "--alternatives") +
                     " writes text, json or csv, not spice"};
  }
  if (format == ReportFormat::csv && analysis.alternatives) {
    throw UsageFault{"--alternatives writes text or json, not csv"};
  }
  return analysis;
}

// ---- The design with the parts asked for ----

std::string asciiOf(const Text& text) {
  return std::string(text.begin(), text.end());
}

// Gives a console error the command's own failure type, with the error's number, its message and
// the host path. It never returns, so the catch blocks that call it need no return value.
[[noreturn]] void tableFailure(const ConsoleError& error, const std::filesystem::path& table) {
  throw DesignFailure{"error " + std::to_string(error.number) + ": " +
                      std::string(errorMessageOf(error.number)) + " (" +
                      printableText(table.string()) + ")"};
}

// The standard values the resistors come from, read only as far as a use needs them. A built-in
// series is held whole. A drive C table is read from record 1 with the screens' checks, and only
// up to the first value above the largest bound asked for: what lies beyond is never read, so a
// long table costs no more than a short one, and a damaged record is reported as the screens
// report it when the reading reaches it.
class StandardValues {
 public:
  // The span is kept, not copied, so the values behind it must outlive this object. Without an
  // argument the object holds no values, which is the state of a MadeDesign that needs none.
  explicit StandardValues(std::span<const double> series = {}) : series_(series) {}
  StandardValues(FileSystem& files, const std::filesystem::path& path, ResistorTable table)
      : path_(path), table_(table) {
    try {
      // Opening can already fail, and the failure is reported here in the same form as one met
      // later while reading.
      open_ = std::make_unique<OpenTable>(files, path);
    } catch (const ConsoleError& error) {
      tableFailure(error, path_);
    }
  }

  // The values up to and including the first that lies above `bound` both as read and as a
  // single (what the snapping compares), or every value when none does.
  std::span<const double> upTo(double bound) {
    // A built-in series ignores the bound, as there is no reading to save.
    if (!open_) return series_;
    try {
      // Reading goes on from where the last call stopped, and only the newest value is compared,
      // which counts on a table in ascending order. A value above the bound as a double that
      // rounds to the same single does not end the loop, because the snapping would still see the
      // two as equal.
      while (!ended_ && (values_.empty() ||
                         !(values_.back() > bound && toSingle(values_.back()) > toSingle(bound)))) {
        const std::optional<double> value = open_->scan.next();
        if (value) {
          values_.push_back(*value);
        } else {
          // Remembers the end of the table, so that a later call with a larger bound does not ask
          // the scan for more.
          ended_ = true;
        }
      }
    } catch (const ConsoleError& error) {
      tableFailure(error, path_);
    } catch (const DamagedTable& damaged) {
      throw DesignFailure{damagedTableLine(table_, damaged) + " (" + path_.string() + ")"};
    }
    // The span points into values_, which a later call may grow and so move. Use it before calling
    // upTo again.
    return values_;
  }

 private:
  // The scan is built from the file, so the file must stay declared first: members are initialized
  // in the order they are declared.
  struct OpenTable {
    OpenTable(FileSystem& files, const std::filesystem::path& path)
        : file(files, path, SourceLocation::current()), scan(file) {}
    TableFile file;
    TableScan scan;
  };

  std::span<const double> series_;
  std::filesystem::path path_;
  ResistorTable table_ = ResistorTable::onePercent;
  // Held by pointer, so the file and its scan stay at one address when a StandardValues is moved,
  // as it is when assigned into a MadeDesign. Null for a built-in series.
  std::unique_ptr<OpenTable> open_;
  std::vector<double> values_;
  bool ended_ = false;
};

struct MadeDesign {
  DesignReport report;
  StandardValues values;  // the standard values the resistors come from
  // Set only with the compensation: the resistors before snapping.
  std::optional<CompensatedResistors> exact;
};

// Rounds a target to a standard value. The target is made a single before both the reading and the
// comparison, so the two agree on which values lie above it, and upTo reads far enough to include
// the neighbour on the upper side.
float snapped(StandardValues& standard, long double target, std::string_view source) {
  const std::span<const double> values = standard.upTo(toSingle(target));
  const std::optional<float> value = nearestInSeries(values, toSingle(target));
  if (!value) {
    // Without a nearest value the target lies off one end of the list. It is too large when the
    // list is empty or the target is at or beyond the last value, otherwise it is too small for
    // the first one.
    throw DesignFailure{values.empty() || target >= values.back()
                            ? std::string(kNoneLargeEnough)
                            : "no value of " + std::string(source) + " is as small as " +
                                  engineering(target, "Ω")};
  }
  return *value;
}

// Makes the design in one of three ways: as the screens do, from a named series, or from the table
// with the compensation. The last two share the code below and differ only in where the values
// come from; a series may be combined with the compensation.
MadeDesign makeAnalysedDesign(const DesignRequest& request, const Analysis& analysis,
                              FileSystem& files, const std::filesystem::path& driveC) {
  MadeDesign made;
  const ResistorTable table = chooseResistorTable(static_cast<float>(request.tolerance));
  // A function, so that the table is opened only on the paths that call it. A named series needs
  // no table at all.
  const auto tableValues = [&] {
    return StandardValues(files, hostPathOf(driveC, dosPathOf(table)), table);
  };
  if (!analysis.series && !analysis.compensate) {
    // The design of the screens, with their checks and their table failures; the alternatives
    // then read on in the same table as far as they need.
    made.report = makeDesign(request, files, driveC);
    // A fresh reading from record 1, separate from the one makeDesign did. Without alternatives
    // nothing asks for these values, so they stay empty.
    if (analysis.alternatives) made.values = tableValues();
    return made;
  }
  std::string source;
  if (analysis.series) {
    // A named series takes precedence over the table, also when compensating.
    made.values = StandardValues(seriesValues(*analysis.series));
    source = std::string(nameOf(*analysis.series));
  } else {
    // The request's checks come before any table is read.
    enteredStateOf(request);
    made.values = tableValues();
    source = asciiOf(dosPathOf(table));
  }
  // With a table this repeats the check made above, whose result was dropped; this time the state
  // is kept and worked on.
  DesignState state = enteredStateOf(request);
  const KindCalculation& calculation = calculationOf(request.kind);
  // Must come before the loop, which reads the targets out of the same state through the pairs'
  // member pointers.
  calculation.placeTargets(state);
  for (const ResistorPair& pair : calculation.resistors) {
    state.*pair.result = snapped(made.values, state.*pair.target, source);
  }
  if (analysis.compensate) {
    // Works from the cutoffs and capacitors in the state, not from the resistors the loop has just
    // placed. Those are replaced below by the snapped exact values.
    made.exact = compensateBandPass(state.lowerCutoff, state.upperCutoff, state.capacitor1,
                                    state.capacitor2);
    if (!made.exact) {
      // The message gives the smallest ratio of cutoffs that these two capacitors allow beside the
      // ratio asked for, so the user can see how far to move a cutoff. A request from 1000 Hz to
      // 1500 Hz shows 1.5 as its own ratio.
      const double ratio = smallestCompensableRatio(state.capacitor1, state.capacitor2);
      std::ostringstream message;
      message << "no loading-corrected band pass from " << engineering(state.lowerCutoff, "Hz")
              << " to " << engineering(state.upperCutoff, "Hz") << " with C1 "
              << engineering(state.capacitor1, "F") << " and C2 "
              << engineering(state.capacitor2, "F") << ": the upper cutoff must be at least "
              << plain(ratio) << " times the lower, not "
              << plain(state.upperCutoff / static_cast<double>(state.lowerCutoff));
      std::string text = message.str();
      throw DesignFailure{text};
    }
    // The snapped values go into the state while made.exact keeps the exact ones, which the report
    // and the alternatives need later.
    state.resistor1 = snapped(made.values, made.exact->r1, source);
    state.resistor2 = snapped(made.values, made.exact->r2, source);
  }
  // The source's name takes the place of a table name in the report.
  made.report = reportOfState(request, state, source);
  return made;
}

// ---- Figures of parts ----

DesignParts partsOf(const DesignReport& report) {
  // Copies the report's parts into the form the models take, finding each field by the part's
  // name. A part the report does not list keeps its initial value.
  DesignParts d{report.request.kind};
  for (const Part& part : report.parts) d.*partField(part.name) = part.value;
  return d;
}

// The figures of exactly these parts. The model is built with zero tolerances because only its
// nominal values are used. The values go in the order of model.parts and the results come back in
// the order of model.figures, which is the order in which every user of the result indexes it.
std::vector<double> figuresOf(const DesignParts& d) {
  const SpreadModel model = spreadModelOf(d, 0, 0);
  std::vector<double> values, figures(model.figures.size());
  for (const TolerancedPart& part : model.parts) values.push_back(part.nominal);
  model.evaluate(values, figures);
  return figures;
}

// The frequency a figure is measured against.
std::optional<double> requestedFor(const FigureInfo& figure, const DesignReport& report) {
  // Callers leave out the error in percent when nothing comes back.
  if (figure.requested == Requested::none) return std::nullopt;
  return report.requested(figure.requested);
}

bool isDecibels(const FigureInfo& figure) {
  // Every form but hertz, so depths and gains alike.
  return figure.form != FigureForm::hertz;
}

// A depth or gain that may be an exact null.
std::string decibelText(double db) {
  if (isExactNull(db)) return "an exact null";
  char text[32];
  std::snprintf(text, sizeof text, "%.4g dB", db);
  return text;
}

std::string figureText(const FigureInfo& figure, double value) {
  return isDecibels(figure) ? decibelText(value) : engineering(value, "Hz");
}

// A number for JSON: an exact null (minus infinity, or a depth below -200 dB that is only
// rounding) has no JSON number and is written null, as the text says "an exact null".
nlohmann::ordered_json jsonNumber(double value) {
  if (!std::isfinite(value) || isExactNull(value)) return nullptr;
  return value;
}

// A percentile as its draws hold it, to a single's 7 digits: 59.57171, not 59.57170867919922.
double asDrawn(double value) {
  // Passed through unchanged, so that the writers' own tests for a finite value still see it.
  if (!std::isfinite(value)) return value;
  // The shortest text that identifies the single is read back as a double. Printing that double
  // gives the same few digits, where a plain conversion would show the single's binary remainder.
  const std::string text = shortestText(static_cast<float>(value));
  double result = 0;
  std::from_chars(text.data(), text.data() + text.size(), result);
  return result;
}

double errorPercent(double achieved, double requested) {
  // Relative to the request: 1020 against 1000 gives 2, and 980 gives -2. The request must not be
  // zero.
  return (achieved - requested) / requested * 100;
}

// ---- The spread ----

struct Spread {
  // The three lists below run parallel to model.figures: index f means the same figure in each of
  // them.
  SpreadModel model;
  std::vector<double> nominal;
  std::vector<FigureRange> worst;
  std::vector<Percentiles> percentiles;
};

// Works out the nominal figures, the corners and the percentiles for one set of parts. The
// report's tolerance and the capacitor tolerance are percentages, and the model takes fractions,
// so 5 becomes 0.05.
Spread spreadOf(const DesignReport& report, const Analysis& analysis) {
  Spread spread;
  const DesignParts parts = partsOf(report);
  spread.model =
      spreadModelOf(parts, report.request.tolerance / 100.0, analysis.capacitorTolerance / 100.0);
  const int count = static_cast<int>(spread.model.figures.size());
  // figuresOf builds a model of its own from the same parts. Its results are matched to this
  // model's figures by index, so the list of figures must not come to depend on the tolerances.
  spread.nominal = figuresOf(parts);
  spread.worst = worstCase(spread.model.parts, count, spread.model.evaluate);
  spread.percentiles =
      monteCarlo(spread.model.parts, count, spread.model.evaluate, analysis.samples, analysis.seed);
  return spread;
}

// A depth has no deepest corner: parts inside the corners can balance into an exact null.
bool hasLowestCorner(const FigureInfo& figure) {
  return figure.form != FigureForm::depth;
}

// ---- The alternatives ----

struct Choice {
  std::string description;  // "309 Ω", "280 Ω + 36.5 Ω in series"
  // What the choice makes as a whole: for a pair the series or parallel value, not that of one of
  // its parts.
  double ohms;
  // The figures of the whole design with this choice put in, in the order of the model's figures.
  std::vector<double> figures;
  std::vector<double> values = {};   // the standard values it is made of
  std::string_view connection = "";  // "series" or "parallel" for two of them
};

struct ResistorAlternatives {
  PartName name;  // R1 (with R2 for the notch, which uses R1's value for both)
  double chosen;
  double target;  // what puts the section's own cutoff exactly on the request
  // Either choice is empty when the values hold nothing suitable.
  std::optional<Choice> otherNeighbour;
  std::optional<Choice> bestPair;
};

struct Alternatives {
  std::vector<ResistorAlternatives> resistors;
  std::optional<Choice> parallelPair;  // the notch's R3 as two R1 in parallel
};

// The resistor and those that take its value (the notch's R2 takes R1's).
DesignParts withResistor(DesignParts d, PartName name, double ohms) {
  // The design is passed by value, so the caller's parts stay as they were. For the notch, R1 as
  // the name sets both R1 and R2; the parts are matched by the name they are stored under, not by
  // their own.
  for (const KindPart& part : kindInfo(d.kind).parts) {
    if (part.storedAs == name) d.*partField(part.name) = ohms;
  }
  return d;
}

// "R1", or "R1, R2" for a resistor whose value another takes.
std::string resistorNames(FilterKind kind, PartName name) {
  std::string names;
  for (const KindPart& part : kindInfo(kind).parts) {
    if (part.storedAs != name) continue;
    if (!names.empty()) names += ", ";
    names += textOf(part.name);
  }
  return names;
}

// "R3 as two R1 in parallel", its words joined by `space` ("R3_as_two_R1_in_parallel").
std::string parallelPairTitle(FilterKind kind, std::string_view space) {
  // Reads the pair without a test, so call this only for a kind that has one. The writers do so by
  // first checking that the alternatives hold a parallel pair.
  const ParallelPair pair = *networkOf(kind).parallelPair;
  std::string title =
      std::string(textOf(pair.part)) + " as two " + std::string(textOf(pair.of)) + " in parallel";
  // Only the first character of `space` is used, and it must not be empty.
  std::replace(title.begin(), title.end(), ' ', space[0]);
  return title;
}

// The pair of values of the list within 10x of the target, in series or in parallel, that
// comes nearest to it.
std::optional<Choice> bestPairFor(std::span<const double> values, double target) {
  std::vector<double> near;
  for (double v : values) {
    // For a target of 300 this keeps 30 to 3000, which limits the pairs tried below, whose number
    // grows with the square of this list. The values are rounded to singles before they are
    // combined.
    if (v >= target / 10 && v <= target * 10) near.push_back(static_cast<float>(v));
  }
  std::optional<Choice> best;
  double bestDistance = HUGE_VAL;
  for (std::size_t i = 0; i < near.size(); ++i) {
    // Starting at i lets a value pair with itself and tries each pair once. With an ascending list
    // a is never larger than b, which the order of the values in the descriptions relies on.
    for (std::size_t j = i; j < near.size(); ++j) {
      const double a = near[i], b = near[j];
      const double series = a + b, parallel = a * b / (a + b);
      // Only a strictly smaller distance replaces the best, so on a tie the earlier pair stays,
      // and series wins over parallel for the same two values. For a target of 316, 280 and 36.5
      // in series make 316.5, a distance of 0.5.
      if (const double d = std::abs(series - target); d < bestDistance) {
        bestDistance = d;
        // The figures are left empty here. alternativesOf fills them in for the winner alone, so
        // the circuit is not evaluated for each candidate.
        best = Choice{engineering(b, "Ω") + " + " + engineering(a, "Ω") + " in series",
                      series,
                      {},
                      {b, a},
                      "series"};
      }
      if (const double d = std::abs(parallel - target); d < bestDistance) {
        bestDistance = d;
        best = Choice{engineering(a, "Ω") + " || " + engineering(b, "Ω") + " in parallel",
                      parallel,
                      {},
                      {a, b},
                      "parallel"};
      }
    }
  }
  return best;
}

// Each resistor aims at the value that puts its section's own cutoff exactly on the request,
// 1 / (2 pi f C) (R3 half of R1's), or at the loading-corrected value when there is one.
Alternatives alternativesOf(const DesignReport& report, StandardValues& standard,
                            const std::optional<CompensatedResistors>& exact) {
  Alternatives out;
  const DesignParts parts = partsOf(report);
  const Network& network = networkOf(parts.kind);
  for (const ResistorRole& role : network.resistorRoles) {
    const float capacitor = static_cast<float>(parts.*partField(role.capacitor));
    const float frequency = report.requested(role.frequency);
    ResistorAlternatives r;
    r.name = role.resistor;
    r.chosen = parts.*partField(role.resistor);
    // With 100 nF, 1000 Hz and a share of 1 this is about 1591.55 ohms; with a share of one half
    // it is about 795.77.
    r.target = role.share / (kTwoPi * static_cast<double>(capacitor) * frequency);
    // The other side of the value the choice aimed at: the screens' target, or the exact
    // loading-corrected value.
    float aimedAt = toSingle(resistorTargetFor(capacitor, frequency));
    // The target function knows nothing of the share, so it is applied here and the result brought
    // back to a single.
    if (role.share != 1) aimedAt = static_cast<float>(aimedAt * role.share);
    if (exact) {
      // The compensation exists for the band pass alone, so a resistor that is not R1 is R2 here.
      r.target = r.name == PartName::r1 ? exact->r1 : exact->r2;
      aimedAt = static_cast<float>(r.target);
    }
    // Both neighbours of the value aimed at, and every value a pair may be made of.
    const std::span<const double> values = standard.upTo(std::max<double>(aimedAt, r.target * 10));
    // Compared with the value aimed at, not with r.target, because the neighbours are those of the
    // number the snapping worked from; the two can differ in their last digits.
    if (const auto other = otherNeighbour(values, aimedAt, static_cast<float>(r.chosen))) {
      r.otherNeighbour = Choice{engineering(*other, "Ω"),
                                *other,
                                figuresOf(withResistor(parts, role.resistor, *other)),
                                {*other}};
    }
    if (auto pair = bestPairFor(values, r.target)) {
      // The whole design is evaluated again with the pair's combined value in the resistor's
      // place, so the figures include the effect on the other sections.
      pair->figures = figuresOf(withResistor(parts, role.resistor, pair->ohms));
      r.bestPair = std::move(pair);
    }
    out.resistors.push_back(std::move(r));
  }
  if (const std::optional<ParallelPair> pair = network.parallelPair) {
    // Two equal resistors in parallel make half of one: two of 1580 ohms make 790. This choice
    // needs no search of the values, and its figures are worked out with R3 alone changed.
    const double of = parts.*partField(pair->of), half = of / 2;
    out.parallelPair = Choice{engineering(of, "Ω") + " || " + engineering(of, "Ω"),
                              half,
                              figuresOf(withResistor(parts, pair->part, half)),
                              {of, of},
                              "parallel"};
  }
  return out;
}

// ---- The plot ----

ResponsePlotRequest plotRequestOf(const DesignReport& report, const Analysis& analysis,
                                  const Spread* spread) {
  // Gathers what the drawing needs: the parts, a title, and marks for the requested and the
  // achieved frequencies. The last field of a mark is true for a requested frequency and false for
  // an achieved one.
  ResponsePlotRequest plot;
  const DesignParts parts = partsOf(report);
  plot.design = parts;
  std::string title(kindInfo(parts.kind).title);
  const std::string tolerance = std::to_string(report.request.tolerance) + " % resistors";
  if (kindInfo(parts.kind).frequencies == 2) {
    title += " " + hertzText(report.lowerCutoff) + " to " + hertzText(report.upperCutoff);
    plot.marks = {{report.lowerCutoff, "requested " + hertzText(report.lowerCutoff), true},
                  {report.upperCutoff, "requested " + hertzText(report.upperCutoff), true}};
  } else {
    title += " " + hertzText(report.cutoff);
    plot.marks = {{report.cutoff, "requested " + hertzText(report.cutoff), true}};
  }
  title += ", " + tolerance + " (" + asciiOf(report.table) + ")";
  const std::vector<double> figures = figuresOf(parts);
  const auto percent = [](double value) {
    char text[24];
    // The plus sign in the format shows the sign of a positive error too: 1.5 is written "+1.5 %".
    std::snprintf(text, sizeof text, "%+.3g %%", value);
    return std::string(text);
  };
  // The achieved figures, each with its error from the request or the depth it reaches.
  const SpreadModel model = spreadModelOf(parts, 0, 0);
  // Each mark holds indexes into the figures, so `figures` and `model` must come from the same
  // parts. A mark with a depth shows that depth in place of an error, and one with neither a depth
  // nor a request shows its frequency alone.
  for (const PlotMarkInfo& mark : networkOf(parts.kind).marks) {
    const double hertz = figures[mark.figure];
    std::string label = std::string(mark.label) + " " + hertzText(hertz);
    if (mark.depth) {
      label += ", " + decibelText(figures[*mark.depth]);
    } else if (const auto requested = requestedFor(*model.figures[mark.figure], report)) {
      label += " (" + percent(errorPercent(hertz, *requested)) + ")";
    }
    plot.marks.push_back({hertz, label, false});
  }
  if (spread) {
    // Only the presence of the spread matters here. Its results are not used; the plot is handed
    // the two tolerances as fractions instead.
    plot.spread = std::pair{report.request.tolerance / 100.0, analysis.capacitorTolerance / 100.0};
    plot.subtitle = "shaded: the magnitude over every corner of " + tolerance + " and " +
                    plain(analysis.capacitorTolerance) + " % capacitors";
  }
  plot.title = title;
  return plot;
}

// ---- The formats ----

struct AnalysedReport {
  MadeDesign made;
  std::optional<Spread> spread;
  std::optional<Alternatives> alternatives;
  // Not owned: it points to the options in writeAnalysedDesign, which outlive the report.
  const Analysis* analysis;
};

// Lists a choice's figures in one line, with the error where a figure has a request. The model
// supplies the titles and must be of the same kind of filter, since the figures are matched to it
// by index.
std::string choiceFigures(const Choice& choice, const SpreadModel& model,
                          const DesignReport& report) {
  std::string text;
  for (std::size_t f = 0; f < choice.figures.size(); ++f) {
    const FigureInfo& figure = *model.figures[f];
    if (figure.form == FigureForm::gain) continue;  // what a choice moves are its frequencies
    if (!text.empty()) text += ", ";
    text += std::string(figure.title) + " " + figureText(figure, choice.figures[f]);
    if (const auto requested = requestedFor(figure, report)) {
      text += " (" + signedPercent(errorPercent(choice.figures[f], *requested)) + ")";
    }
  }
  return text;
}

// Starts with the plain text report and adds a section for each analysis that was asked for, so
// without any of them the text is that report alone.
std::string textOf(const AnalysedReport& a) {
  const DesignReport& report = a.made.report;
  std::ostringstream out;
  out << textReport(report);
  if (a.made.exact) {
    out << "Loading corrected: exact R1 " << engineering(a.made.exact->r1, "Ω") << " and R2 "
        << engineering(a.made.exact->r2, "Ω")
        << " put the loaded edges on the request; the parts above are those snapped\n";
  }
  if (a.spread) {
    const Spread& s = *a.spread;
    // Each toleranced part is either at its low or at its high end in a corner, so n parts have 2
    // to the n corners: 1u shifted by 4 is 16.
    out << "Spread: resistors " << report.request.tolerance << " %, capacitors "
        << plain(a.analysis->capacitorTolerance) << " %; worst case over "
        << (1u << s.model.parts.size()) << " corners, " << a.analysis->samples << " samples (seed "
        << a.analysis->seed << ")\n";
    // Wide enough for "an exact null" and a gap of three before the next column.
    constexpr std::size_t width = 16;
    out << "  " << padRight("", 18) << padRight("nominal", width)
        << padRight("lowest corner", width) << padRight("highest corner", width)
        << padRight("5 %", width) << padRight("50 %", width) << "95 %\n";
    // Becomes true once a depth is among the figures. It chooses the footnote, which must explain
    // the "-" that a depth shows in the lowest corner's column.
    bool depth = false;
    for (std::size_t f = 0; f < s.model.figures.size(); ++f) {
      const FigureInfo& figure = *s.model.figures[f];
      depth = depth || !hasLowestCorner(figure);
      out << "  " << padRight(std::string(figure.title), 18)
          << padRight(figureText(figure, s.nominal[f]), width)
          << padRight(hasLowestCorner(figure) ? figureText(figure, s.worst[f].lowest) : "-", width)
          << padRight(figureText(figure, s.worst[f].highest), width)
          << padRight(figureText(figure, s.percentiles[f].p5), width)
          << padRight(figureText(figure, s.percentiles[f].p50), width)
          << figureText(figure, s.percentiles[f].p95) << "\n";
    }
    out << "  (lowest and highest over every corner; "
        << (depth ? "a depth's highest is its shallowest, and its deepest lies between corners)\n"
                  : "5 %, 50 %, 95 %: the share of the samples below each point)\n");
  }
  if (a.alternatives) {
    // Needed only for the figures' titles and requests, so its tolerances are zero.
    const SpreadModel model = spreadModelOf(partsOf(report), 0, 0);
    out << "Alternatives (" << report.table << ")\n";
    for (const ResistorAlternatives& r : a.alternatives->resistors) {
      const std::string name = resistorNames(report.request.kind, r.name);
      out << "  " << name << " " << engineering(r.chosen, "Ω") << ", exact "
          << engineering(r.target, "Ω") << " (" << signedPercent(errorPercent(r.chosen, r.target))
          << ")\n";
      if (r.otherNeighbour) {
        out << "    other neighbour " << r.otherNeighbour->description << ": "
            << choiceFigures(*r.otherNeighbour, model, report) << "\n";
      }
      if (r.bestPair) {
        out << "    best pair " << r.bestPair->description << " = "
            << engineering(r.bestPair->ohms, "Ω") << " ("
            << signedPercent(errorPercent(r.bestPair->ohms, r.target))
            << "): " << choiceFigures(*r.bestPair, model, report) << "\n";
      }
    }
    if (const auto& pair = a.alternatives->parallelPair) {
      out << "  " << parallelPairTitle(report.request.kind, " ") << ", " << pair->description
          << " = " << engineering(pair->ohms, "Ω") << ": " << choiceFigures(*pair, model, report)
          << "\n";
    }
  }
  // The file exists by now: writeAnalysedDesign writes the plot before it builds any report.
  if (!a.analysis->plot.empty()) out << "Plot: " << a.analysis->plot.string() << "\n";
  return out.str();
}

// One choice as an object: its description, the total, the standard values it is made of, and its
// figures under their own keys. Unlike the text, it includes the gains. "connection" appears for
// pairs only.
nlohmann::ordered_json choiceJson(const Choice& choice, const SpreadModel& model,
                                  const DesignReport& report) {
  nlohmann::ordered_json j = {{"parts", choice.description}, {"ohms", choice.ohms}};
  j["values_ohms"] = choice.values;
  if (!choice.connection.empty()) j["connection"] = choice.connection;
  for (std::size_t f = 0; f < choice.figures.size(); ++f) {
    const FigureInfo& figure = *model.figures[f];
    // Only decibels can be an exact null, so only they go through jsonNumber; frequencies are
    // written as they are.
    j[std::string(figure.key)] = isDecibels(figure) ? jsonNumber(choice.figures[f])
                                                    : nlohmann::ordered_json(choice.figures[f]);
    if (const auto requested = requestedFor(figure, report)) {
      j[std::string(figure.errorKey)] = errorPercent(choice.figures[f], *requested);
    }
  }
  return j;
}

// Extends the plain JSON report with keys that appear only when their option was given, so a
// reader must test for a key before using it.
nlohmann::ordered_json jsonOf(const AnalysedReport& a) {
  const DesignReport& report = a.made.report;
  nlohmann::ordered_json j = jsonReport(report);
  if (a.analysis->series) j["series"] = std::string(nameOf(*a.analysis->series));
  if (a.made.exact) {
    j["compensation"] = {{"exact_R1_ohms", a.made.exact->r1}, {"exact_R2_ohms", a.made.exact->r2}};
  }
  if (a.spread) {
    const Spread& s = *a.spread;
    nlohmann::ordered_json spread = {
        {"resistor_tolerance_percent", report.request.tolerance},
        {"capacitor_tolerance_percent", a.analysis->capacitorTolerance},
        {"corners", 1u << s.model.parts.size()},
        {"samples", a.analysis->samples},
        {"seed", a.analysis->seed},
        {"generator", "mt19937_64"}};
    for (std::size_t f = 0; f < s.model.figures.size(); ++f) {
      const FigureInfo& info = *s.model.figures[f];
      const std::string name(info.key);
      nlohmann::ordered_json figure = {{"nominal", jsonNumber(s.nominal[f])}};
      // A depth has no such key at all, which keeps it apart from a null, used for a percentile
      // that is an exact null.
      if (hasLowestCorner(info)) figure["worst_lowest"] = s.worst[f].lowest;
      figure["worst_highest"] = s.worst[f].highest;
      figure["p5"] = jsonNumber(asDrawn(s.percentiles[f].p5));
      figure["p50"] = jsonNumber(asDrawn(s.percentiles[f].p50));
      figure["p95"] = jsonNumber(asDrawn(s.percentiles[f].p95));
      spread[name] = figure;
    }
    j["spread"] = spread;
  }
  if (a.alternatives) {
    const SpreadModel model = spreadModelOf(partsOf(report), 0, 0);
    nlohmann::ordered_json alternatives = nlohmann::ordered_json::object();
    for (const ResistorAlternatives& r : a.alternatives->resistors) {
      nlohmann::ordered_json entry = {{"ohms", r.chosen}, {"exact_ohms", r.target}};
      if (r.otherNeighbour) entry["other_neighbour"] = choiceJson(*r.otherNeighbour, model, report);
      if (r.bestPair) {
        entry["best_pair"] = choiceJson(*r.bestPair, model, report);
        entry["best_pair"]["ohms_error_percent"] = errorPercent(r.bestPair->ohms, r.target);
      }
      // Entered under the name of the resistor it was worked out for, so the notch has "R1" here
      // where the text shows "R1, R2".
      alternatives[std::string(textOf(r.name))] = entry;
    }
    if (const auto& pair = a.alternatives->parallelPair) {
      alternatives[parallelPairTitle(report.request.kind, "_")] = choiceJson(*pair, model, report);
    }
    j["alternatives"] = alternatives;
  }
  if (!a.analysis->plot.empty()) j["plot"] = a.analysis->plot.string();
  return j;
}

// The CSV row of the design with the analysis's columns before the error column, which stays
// the last (and is empty: a design that fails writes no row here).
std::string csvOf(const AnalysedReport& a) {
  std::string header = csvHeader(), row = csvRow(a.made.report);
  // Cuts the header and the row at their last comma, which takes off the error column with
  // whatever follows it. This holds for the row because its error field is empty; a message with a
  // comma in it would be cut in the wrong place.
  header.erase(header.rfind(','));
  row.erase(row.rfind(','));
  if (a.made.exact) {
    header += ",exact_R1_ohms,exact_R2_ohms";
    row += "," + shortestText(a.made.exact->r1) + "," + shortestText(a.made.exact->r2);
  }
  if (a.spread) {
    const Spread& s = *a.spread;
    for (std::size_t f = 0; f < s.model.figures.size(); ++f) {
      const FigureInfo& info = *s.model.figures[f];
      const std::string name(info.key);
      // A value that is not finite leaves its cell empty, but the cell stays.
      const auto cell = [](double v) { return std::isfinite(v) ? shortestText(v) : std::string(); };
      header += "," + name + "_worst_lowest," + name + "_worst_highest," + name + "_p5," + name +
                "_p50," + name + "_p95";
      // Five cells for each figure, matching the five names added to the header just above. A
      // depth writes an empty first cell, because leaving it out would shift the rest of the row
      // under the wrong names.
      row += "," + (hasLowestCorner(info) ? cell(s.worst[f].lowest) : std::string()) + "," +
             cell(s.worst[f].highest) + "," + cell(asDrawn(s.percentiles[f].p5)) + "," +
             cell(asDrawn(s.percentiles[f].p50)) + "," + cell(asDrawn(s.percentiles[f].p95));
    }
  }
  return header + ",error\n" + row + ",\n";
}

}  // namespace

// The numbers are taken as text and read later by analysisOf, which gives them its own messages
// and can tell an option not given from one given its default. The options write into `a` while
// the command line is parsed, so it must live until then.
void addAnalysisOptions(CLI::App& command, AnalysisArguments& a) {
  command.add_flag("--spread", a.spread,
                   "Tolerance spread: the worst case over every corner of the parts and a Monte "
                   "Carlo draw of them (5, 50 and 95 % points)");
  command.add_option("--samples", a.samples, "Monte Carlo samples, 1 to 100000000 (10000)");
  command.add_option("--seed", a.seed, "Seed of the draws' std::mt19937_64 (1)");
  command.add_option("--cap-tolerance", a.capacitorTolerance,
                     "Capacitor tolerance in percent for the spread, 0 up to but not 100 (10)");
  command.add_flag("--alternatives", a.alternatives,
                   "Other part choices: each resistor's other neighbour, its best series or "
                   "parallel pair, the notch's R3 as two R1 in parallel");
  command.add_option("--series", a.series,
                     "Snap the resistors to E12, E24, E48, E96 or E192 instead of the table");
  command.add_flag("--compensate", a.compensate,
                   "Band pass: R1 and R2 chosen so that the loaded edges fall on the request");
  command.add_option("--plot", a.plot, "Write the magnitude and phase to FILE.svg or FILE.png");
}

// The order of the steps matters: the options are checked first, then the design is made, then the
// analyses that depend on its parts. The report goes to `out` last, so a failure thrown by an
// earlier step leaves no partial report there.
void writeAnalysedDesign(const DesignRequest& request, const AnalysisArguments& arguments,
                         ReportFormat format, FileSystem& files,
                         const std::filesystem::path& driveC, std::ostream& out) {
  const Analysis analysis = analysisOf(arguments, request, format);
  // The spread and the alternatives start empty, and the formats take an empty one as not asked
  // for.
  AnalysedReport a{makeAnalysedDesign(request, analysis, files, driveC), {}, {}, &analysis};
  if (analysis.spread) a.spread = spreadOf(a.made.report, analysis);
  if (analysis.alternatives)
    a.alternatives = alternativesOf(a.made.report, a.made.values, a.made.exact);
  // Drawn after the spread, since the plot shades its band only when there is one.
  if (!analysis.plot.empty()) {
    writePlot(
        analysis.plot, analysis.plotFormat,
        responsePlot(plotRequestOf(a.made.report, analysis, a.spread ? &*a.spread : nullptr)));
  }
  switch (format) {
    case ReportFormat::text:
      out << textOf(a);
      break;
    case ReportFormat::json:
      out << jsonOf(a).dump(2) << "\n";
      break;
    case ReportFormat::csv:
      out << csvOf(a);
      break;
    case ReportFormat::spice:
      // The netlist shows the design alone, though with the resistors that a series or the
      // compensation chose. analysisOf has already refused the spread and the alternatives for
      // this format.
      out << spiceNetlist(a.made.report);
      break;
  }
}

}  // namespace tolvanek
