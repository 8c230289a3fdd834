// The design command's checks of what was typed.

#include "command/option_checks.h"

#include <charconv>
#include <utility>

#include "command/figure_options.h"
#include "command/float_chars.h"
#include "command/frequency_reader.h"
#include "command/report_writers.h"
#include "console/printable_text.h"

namespace tolvanek {
namespace {

// Checks the typed arguments and turns them into a DesignRequest, a Circuit and an Analysis,
// throwing UsageFault at the first check that fails. An Analysis is built in two stages around the
// part sets: first the options that need neither the sets nor the request, then the rest. A caller
// can get the sets alone from checkedPartSets and hand them to the longer checkedAnalysis, which
// then does not build them again. With several mistakes typed, the order of the checks decides
// which one is reported.
constexpr std::uint64_t kMostSamples = 100'000'000;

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
  // An option left out arrives as empty text and means 1 percent.
  if (text.empty()) return 1;
  const std::optional<int> tolerance = toleranceNamed(text);
  if (!tolerance) throw UsageFault{"tolerance " + inQuotes(text) + " is not 1, 5 or 10 (percent)"};
  return *tolerance;
}

// "1 kHz" typed as two words on a command line: the unit arrives as a frequency of its own.
void refuseSeparateUnits(std::span<const std::string_view> frequencies) {
  // Starts at the second word, because a unit needs a number before it.
  for (std::size_t i = 1; i < frequencies.size(); ++i) {
    const std::string_view number = frequencies[i - 1], unit = frequencies[i];
    // A pair is refused only if joining it helps. For "1" and "kHz", the second word has no digit
    // and is no frequency by itself, while "1" and "1kHz" both read as frequencies. Two real
    // frequencies such as "1k" and "5k" are passed over at the digit test, and words that do not
    // join into a frequency are left to the later checks.
    if (unit.find_first_of("0123456789") != std::string_view::npos || readFrequency(unit) ||
        !readFrequency(number) || !readFrequency(std::string(number) + std::string(unit))) {
      continue;
    }
    throw UsageFault{inQuotes(unit) + " after " + inQuotes(number) + " is a unit: write " +
                     printableText(number) + printableText(unit) + ", or quote " +
                     inQuotes(std::string(number) + " " + std::string(unit)) + " as one argument"};
  }
}

// Accepts digits alone: from_chars takes no leading blank or plus sign, and an unsigned target
// rules out a minus. Empty text, a value beyond 64 bits and trailing characters, as in "12x", all
// give an empty result.
std::optional<std::uint64_t> wholeNumber(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  return value;
}

}  // namespace

// Reads a resistance or a capacitance. `farads` chooses the accepted units, the noun and the
// examples of the message together, so they must stay in step; `option` serves the message alone.
long double circuitValueOf(std::string_view option, const std::string& text, bool farads,
                           bool zeroAllowed) {
  constexpr std::string_view kOhms[] = {"ohms", "ohm", "\u03a9", "r"};
  constexpr std::string_view kFarads[] = {"f"};
  const std::optional<double> value =
      farads ? readQuantity(text, kFarads) : readQuantity(text, kOhms);
  const char* examples = farads ? "100p, 20pF, 1n5 or 4.7u" : "50, 4k7, 1M, 2.2 kOhm or 100R";
  // The range test is negated so that a NaN would be refused as well. With zeroAllowed 0 passes,
  // without it the value must be above 0.
  if (!value || !(zeroAllowed ? *value >= 0 : *value > 0)) {
    throw UsageFault{std::string(option) + " " + inQuotes(text) + " is not " +
                     (farads ? "a capacitance" : "a resistance") +
                     (zeroAllowed ? " of 0 or more" : " above 0") + ": write it as " + examples};
  }
  return *value;
}

namespace {

// --search [N] and --neighbours K, and what the search goes without.
void checkSearch(const AnalysisArguments& a, ReportFormat format, Analysis& analysis) {
  // This comes before the early return, or --neighbours without --search would be ignored in
  // silence.
  if (!a.neighbours.empty() && !a.search) throw UsageFault{"--neighbours goes with --search"};
  if (!a.search) return;
  constexpr std::uint64_t kMostBest = 1000, kMostNeighbours = 20;
  // The number of results when --search is given without one.
  analysis.search = 5;
  if (!a.searchBest.empty()) {
    const auto best = wholeNumber(a.searchBest);
    // The empty result is tested first, since the comparisons after it dereference `best`.
    if (!best || *best == 0 || *best > kMostBest) {
      throw UsageFault{"--search " + inQuotes(a.searchBest) +
                       " is not a whole number from 1 to 1000 (how many of the best)"};
    }
    analysis.search = static_cast<std::size_t>(*best);
  }
  if (!a.neighbours.empty()) {
    const auto neighbours = wholeNumber(a.neighbours);
    if (!neighbours || *neighbours == 0 || *neighbours > kMostNeighbours) {
      throw UsageFault{"--neighbours " + inQuotes(a.neighbours) +
                       " is not a whole number from 1 to 20"};
    }
    // The limit of 20 has been enforced by now, so the narrowing to int loses nothing.
    analysis.neighbours = static_cast<int>(*neighbours);
  }
  // The search ranks designs of its own: the spread, the alternatives and the plot analyse the
  // one design and would not say which.
  for (const auto& [given, name] : {std::pair{analysis.spread, "--spread"},
                                    {analysis.alternatives, "--alternatives"},
                                    {!analysis.plot.empty(), "--plot"}}) {
    if (given) {
      throw UsageFault{std::string(name) +
                       " analyses the design, not the search's results: give it without --search"};
    }
  }
  // The netlists are the design's; the bill and the schematic are of the first result.
  if (format == ReportFormat::spice || format == ReportFormat::ngspice)
    throw UsageFault{"--search writes text, json, csv, bom or kicad, not " +
                     std::string(nameOf(format))};
}

}  // namespace

// Options left empty keep the defaults of Circuit, so `given` is what tells a typed circuit from a
// default one. The source resistance and the load capacitance may be 0; the load resistance may
// not, as 0 ohms would short the output.
Circuit circuitOf(const AnalysisArguments& a) {
  Circuit circuit;
  circuit.given = a.circuitGiven();
  if (!a.sourceOhms.empty())
    circuit.sourceOhms = circuitValueOf("--source-ohms", a.sourceOhms, false, true);
  if (!a.loadOhms.empty())
    circuit.loadOhms = circuitValueOf("--load-ohms", a.loadOhms, false, false);
  if (!a.loadFarads.empty())
    circuit.loadFarads = circuitValueOf("--load-farads", a.loadFarads, true, true);
  return circuit;
}

namespace {

// The formats that reportFormatOf can find by name. A new format needs an entry here as well as a
// case in nameOf: without the entry its name is refused, and without the case it is called
// "kicad".
constexpr ReportFormat kFormats[] = {ReportFormat::text,  ReportFormat::json,    ReportFormat::csv,
                                     ReportFormat::spice, ReportFormat::ngspice, ReportFormat::bom,
                                     ReportFormat::kicad};

}  // namespace

std::string_view nameOf(ReportFormat format) {
  switch (format) {
    case ReportFormat::text:
      return "text";
    case ReportFormat::json:
      return "json";
    case ReportFormat::csv:
      return "csv";
    case ReportFormat::spice:
      return "spice";
    case ReportFormat::ngspice:
      return "ngspice";
    case ReportFormat::bom:
      return "bom";
    case ReportFormat::kicad:
      // Leaves the switch for the final return, so that every path returns a name.
      break;
  }
  return "kicad";
}

ReportFormat reportFormatOf(std::string_view name, bool batch) {
  // No name means the default, which is csv for a batch and text otherwise.
  if (name.empty()) return batch ? ReportFormat::csv : ReportFormat::text;
  for (const ReportFormat format : kFormats) {
    if (name == nameOf(format)) return format;
  }
  throw UsageFault{"format " + inQuotes(name) +
                   " is not text, json, csv, spice, ngspice, bom or kicad"};
}

DesignRequest requestOf(std::string_view kindText, std::span<const std::string_view> frequencies,
                        std::string_view tolerance) {
  DesignRequest request;
  request.kind = kindOf(kindText);
  // Runs before the count is checked: "1 kHz" typed as two words for a kind with one frequency
  // then gets the advice about the unit, not a complaint about two frequencies.
  refuseSeparateUnits(frequencies);
  const std::size_t wanted = kindInfo(request.kind).frequencies;
  if (frequencies.size() != wanted) {
    throw UsageFault{
        std::string(nameOf(request.kind)) +
        (wanted == 2 ? " takes two frequencies, lower then upper" : " takes one frequency") +
        ", not " + std::to_string(frequencies.size())};
  }
  // The count check above must stay ahead of this indexing. A kind with one frequency leaves
  // `upper` at its default.
  request.frequency = frequencyOf(frequencies[0]);
  if (wanted == 2) request.upper = frequencyOf(frequencies[1]);
  request.tolerance = toleranceOf(tolerance);
  return request;
}

namespace {

// The checks that come before the part sets; none of them looks at the request.
Analysis analysisBeforeSets(const AnalysisArguments& a, ReportFormat format) {
  Analysis analysis;
  analysis.spread = a.spread;
  for (const auto& [name, text] : {std::pair{"--samples", &a.samples}, {"--seed", &a.seed}}) {
    // The sample count and the seed are refused without --spread instead of being dropped
    // unnoticed.
    if (!text->empty() && !a.spread) throw UsageFault{std::string(name) + " goes with --spread"};
  }
  // The notch's search judges its corners with the capacitors' tolerance too, and the bill of
  // materials gives it.
  if (!a.capacitorTolerance.empty() && !a.spread && !a.search && format != ReportFormat::bom) {
    throw UsageFault{"--cap-tolerance goes with --spread, --search or --format bom"};
  }
  if (!a.samples.empty()) {
    const auto samples = wholeNumber(a.samples);
    if (!samples || *samples == 0 || *samples > kMostSamples) {
      throw UsageFault{"--samples " + inQuotes(a.samples) +
                       " is not a whole number from 1 to 100000000"};
    }
    analysis.samples = *samples;
  }
  if (!a.seed.empty()) {
    // Unlike the sample count, 0 is a valid seed, so only unreadable or overflowing text fails.
    const auto seed = wholeNumber(a.seed);
    if (!seed) {
      throw UsageFault{"--seed " + inQuotes(a.seed) +
                       " is not a whole number from 0 to 18446744073709551615"};
    }
    analysis.seed = *seed;
  }
  if (!a.capacitorTolerance.empty()) {
    // Starts outside the accepted range, so a value that was never filled in cannot pass for a
    // percentage.
    double percent = -1;
    std::string_view t = a.capacitorTolerance;
    // "5%" and "5 %" as well as "5".
    if (t.ends_with('%')) {
      // Removes one percent sign and at most one blank before it; a second blank stays and fails
      // the test that the whole text was read. The view `t` is shortened, not the argument, so the
      // message quotes what was typed.
      t.remove_suffix(1);
      if (t.ends_with(' ')) t.remove_suffix(1);
    }
    const auto [end, error] = readDouble(t.data(), t.data() + t.size(), percent);
    // The empty test catches a lone "%". The range is negated so that NaN is refused too; 0 passes
    // and 100 does not.
    if (t.empty() || error != std::errc() || end != t.data() + t.size() ||
        !(percent >= 0 && percent < 100)) {
      throw UsageFault{"--cap-tolerance " + inQuotes(a.capacitorTolerance) +
                       " is not a percentage of at least 0 and below 100"};
    }
    analysis.capacitorTolerance = percent;
  }
  analysis.alternatives = a.alternatives;
  return analysis;
}

// The checks after the part sets, which `analysis` holds already.
void checkAfterSets(const AnalysisArguments& a, const DesignRequest& request, ReportFormat format,
                    Analysis& analysis) {
  // Taken from the resistors' set, which is why the sets have to be stored before this function is
  // called.
  analysis.series = analysis.sets.resistors.series;
  analysis.circuit = circuitOf(a);
  analysis.compensate = a.compensate;
  if (a.compensate && request.kind != FilterKind::bandPass) {
    throw UsageFault{"--compensate is for a " + std::string(nameOf(FilterKind::bandPass)) +
                     " only"};
  }
  if (!a.plot.empty()) {
    // The plot's format follows from the file name, and an empty result refuses the name.
    const auto plotFormat = plotFormatOf(a.plot);
    if (!plotFormat)
      throw UsageFault{"--plot " + inQuotes(a.plot) + ": name a FILE.svg or FILE.png"};
    analysis.plot = a.plot;
    analysis.plotFormat = *plotFormat;
  }
  // The netlists, the bill of materials and the schematic carry the parts alone.
  const bool partsOnly = format == ReportFormat::spice || format == ReportFormat::ngspice ||
                         format == ReportFormat::bom || format == ReportFormat::kicad;
  // When both options are given, the message names --spread.
  if (partsOnly && (analysis.spread || analysis.alternatives)) {
    throw UsageFault{std::string(analysis.spread ? "--spread" : "--alternatives") +
                     " writes text, json or csv, not " + std::string(nameOf(format))};
  }
  // Csv is not among the formats that carry the parts alone: it can hold the spread, but not the
  // alternatives.
  if (format == ReportFormat::csv && analysis.alternatives) {
    throw UsageFault{"--alternatives writes text or json, not csv"};
  }
  checkFigureOptions(a, format, analysis);
  // Must come after the plot has been stored above, because it reads the spread, the alternatives
  // and the plot from `analysis` to refuse them beside --search.
  checkSearch(a, format, analysis);
}

}  // namespace

PartSets checkedPartSets(const AnalysisArguments& a, ReportFormat format) {
  // Called for its faults alone, with the result dropped: a mistake in these options is reported
  // before one in the part sets, the same order as in checkedAnalysis.
  analysisBeforeSets(a, format);
  return partSetsOf(a.partSets, a.series);
}

Analysis checkedAnalysis(const AnalysisArguments& a, const DesignRequest& request,
                         ReportFormat format) {
  Analysis analysis = analysisBeforeSets(a, format);
  analysis.sets = partSetsOf(a.partSets, a.series);
  checkAfterSets(a, request, format, analysis);
  return analysis;
}

// Takes sets built beforehand and skips partSetsOf, but repeats both stages of checks, so its
// other results match those of the overload above for the same sets.
Analysis checkedAnalysis(const AnalysisArguments& a, const DesignRequest& request,
                         ReportFormat format, PartSets sets) {
  Analysis analysis = analysisBeforeSets(a, format);
  analysis.sets = std::move(sets);
  checkAfterSets(a, request, format, analysis);
  return analysis;
}

std::string errorLine(std::string_view message, bool utf8) {
  // Only the message goes through printableText; the prefix and the closing line break are added
  // afterwards. Without UTF-8 the line also passes through withAsciiSigns.
  const std::string line = printableText(message);
  return std::string(kMessagePrefix) + (utf8 ? line : withAsciiSigns(line)) + "\n";
}

}  // namespace tolvanek
