// The part sets: the options read, the series built and the stock files read, each set cut to
// its range or window; and the candidates a search tries.

#include "command/part_sets.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "command/filter_design.h"
#include "command/frequency_reader.h"
#include "command/number_text.h"
#include "command/stock_file.h"
#include "console/printable_text.h"

namespace tolvanek {
namespace {

// Turns the typed part-set options into two checked sets and offers the choices made from them.
// partSetsOf drives the work: it first settles where the capacitors and resistors come from, then
// their bounds, and last has fillValues build or read the values that lie within them, so the
// bounds must be final before the values are filled. Text that cannot be taken ends in a
// UsageFault that quotes it. A built-in set keeps an empty value list, since its parts come from
// the ladder or the table. nearestOnLogScale then picks from a filled list.
constexpr std::string_view kOhms[] = {"ohms", "ohm", "\u03a9", "r"};
constexpr std::string_view kFarads[] = {"f"};

std::string inQuotes(std::string_view text) {
  return quotedText(text);
}

bool sameLetters(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Folds ASCII capitals only, so `lower` must already be in small letters for a match.
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// "E5", "e1000": a series name, not a file, whether or not the series exists.
bool looksLikeSeries(std::string_view text) {
  // The whole rest must be digits: "e12.txt" is taken as a file, and so is "./E5", which is why
  // the refusal of an unknown series suggests that spelling.
  return text.size() >= 2 && (text[0] == 'E' || text[0] == 'e') &&
         std::all_of(text.begin() + 1, text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

double ohmsOf(std::string_view option, const std::string& text) {
  const std::optional<double> value = readQuantity(text, kOhms);
  // Written as !(x > 0) so that a NaN is refused along with zero and negative values.
  if (!value || !(*value > 0)) {
    throw UsageFault{std::string(option) + " " + inQuotes(text) +
                     " is not a resistance above 0: write it as 100, 4k7, 1M or 2.2 kOhm"};
  }
  return *value;
}

// "100p..10u": two capacitances, the smaller first.
void readCapacitorRange(const std::string& text, PartSet& set) {
  // The first ".." splits the text: "100p..10u" gives "100p" and "10u". Without one both ends stay
  // empty and the check below reports the form expected.
  const std::size_t dots = text.find("..");
  std::optional<double> low, high;
  if (dots != std::string::npos) {
    low = readQuantity(std::string_view(text).substr(0, dots), kFarads);
    high = readQuantity(std::string_view(text).substr(dots + 2), kFarads);
  }
  if (!low || !high || !(*low > 0) || !(*high > 0)) {
    throw UsageFault{"--cap-range " + inQuotes(text) +
                     " is not a range of capacitances: write it as MIN..MAX, for example "
                     "100p..10u or 1nF..2.2uF"};
  }
  // Equal ends pass, which leaves a range of a single value.
  if (*low > *high) {
    throw UsageFault{"--cap-range " + inQuotes(text) + ": its smallest capacitance, " +
                     engineering(*low, "F") + ", is above its largest, " + engineering(*high, "F")};
  }
  set.low = *low;
  set.high = *high;
}

// A set named `series` (a series the parts come in), or else a stock file; a name that looks
// like a series but is none of `choices` is refused.
void readSeriesOrFile(const std::string& text, std::optional<StandardSeries> series,
                      std::string_view parts, std::string_view choices, PartSet& set) {
  // The series is tried before the look of the name, so a known one is never refused; what is left
  // is a file unless it looks like a series.
  if (series) {
    set.source = PartSet::Source::series;
    set.series = series;
    return;
  }
  if (looksLikeSeries(text)) {
    throw UsageFault{"unknown " + std::string(parts) + " series " + inQuotes(text) + ": choose " +
                     std::string(choices) + ", or name a stock file (./" + printableText(text) +
                     " for a file of that name)"};
  }
  set.source = PartSet::Source::file;
  set.file = text;
}

void readCapacitorSet(const std::string& text, PartSet& set) {
  // Leaves the set as built in, the state it starts in.
  if (text.empty() || sameLetters(text, "ladder")) return;
  readSeriesOrFile(text, capacitorSeriesNamed(text), "capacitor", "ladder, E3, E6, E12 or E24",
                   set);
}

void readResistorSet(const std::string& text, std::string_view seriesText, PartSet& set) {
  std::optional<StandardSeries> aliased;
  if (!seriesText.empty()) {
    aliased = seriesNamed(seriesText);
    if (!aliased) {
      throw UsageFault{"unknown series " + inQuotes(seriesText) +
                       ": choose E12, E24, E48, E96 or E192"};
    }
  }
  // With --resistors empty, --series alone names the set; with both empty the table stays.
  if (text.empty()) {
    if (aliased) set.source = PartSet::Source::series, set.series = aliased;
    return;
  }
  // Both options may be given if they name the same series. A file name or "table" gives no series
  // here and so differs from any alias, which is why this check comes before "table" is accepted.
  if (aliased && seriesNamed(text) != aliased) {
    throw UsageFault{"--series " + inQuotes(seriesText) + " and --resistors " + inQuotes(text) +
                     " name different resistors: give one of them"};
  }
  if (sameLetters(text, "table")) return;
  readSeriesOrFile(text, seriesNamed(text), "resistor", "table, E12, E24, E48, E96 or E192", set);
}

// The set's values within its bounds, from its series or its file; none left is a usage error.
void fillValues(PartSet& set, bool capacitors, std::string_view boundsOptions) {
  // A built-in set has no values by design, so it must leave before the test for an empty list.
  // That also means its bounds select nothing.
  if (set.source == PartSet::Source::builtIn) return;
  if (set.source == PartSet::Source::series) {
    // The series is present here: both places that set this source store the series with it.
    set.values = seriesWithin(*set.series, set.low, set.high);
  } else {
    const std::vector<double> all =
        readStockFile(set.file, capacitors ? StockUnit::farads : StockUnit::ohms);
    // Keeps the order of the file's list, both bounds included; nearestOnLogScale needs that order
    // to be ascending.
    std::copy_if(all.begin(), all.end(), std::back_inserter(set.values),
                 [&set](double v) { return v >= set.low && v <= set.high; });
  }
  if (set.values.empty()) {
    const char* unit = capacitors ? "F" : "Ω";
    throw UsageFault{std::string("no ") + (capacitors ? "capacitor" : "resistor") + " of " +
                     (set.source == PartSet::Source::file ? "the stock file " : "") +
                     printableText(set.name(capacitors)) + " lies within " +
                     engineering(set.low, unit) + " to " + engineering(set.high, unit) + " (" +
                     std::string(boundsOptions) + ")"};
  }
}

std::string setText(const PartSet& set, bool capacitors) {
  std::string text = printableText(set.name(capacitors));
  // The bounds are left out for a built-in set, as they do not restrict it.
  if (set.source != PartSet::Source::builtIn) {
    const char* unit = capacitors ? "F" : "Ω";
    text += ", " + engineering(set.low, unit) + " to " + engineering(set.high, unit);
  }
  return text;
}

}  // namespace

std::string PartSet::name(bool capacitors) const {
  switch (source) {
    case Source::builtIn:
      return capacitors ? "ladder" : "table";
    case Source::series:
      return std::string(nameOf(*series));
    case Source::file:
      break;
  }
  return file.string();
}

PartSets partSetsOf(const PartSetArguments& a, std::string_view series) {
  PartSets sets;
  sets.named = a.given();
  sets.given = sets.named || !series.empty();
  readCapacitorSet(a.capacitors, sets.capacitors);
  if (!a.capRange.empty()) readCapacitorRange(a.capRange, sets.capacitors);
  readResistorSet(a.resistors, series, sets.resistors);
  if (!series.empty() && a.resistors.empty()) {
    // --series, the older form, keeps snapping over the whole series unless a bound is given,
    // so that its designs stay what they were.
    sets.resistors.low = kWholeSeriesLowOhms;
    sets.resistors.high = kWholeSeriesHighOhms;
  }
  // Typed bounds come after the defaults of --series so that they override them, each on its own.
  if (!a.minOhms.empty()) sets.resistors.low = ohmsOf("--min-ohms", a.minOhms);
  if (!a.maxOhms.empty()) sets.resistors.high = ohmsOf("--max-ohms", a.maxOhms);
  // Compares the final bounds, typed or default: --min-ohms 2M with no --max-ohms fails against
  // the default of 1M. The table's bounds are checked too.
  if (sets.resistors.low > sets.resistors.high) {
    throw UsageFault{"--min-ohms " + engineering(sets.resistors.low, "Ω") +
                     " is above --max-ohms " + engineering(sets.resistors.high, "Ω")};
  }
  fillValues(sets.capacitors, true, "--cap-range");
  fillValues(sets.resistors, false, "--min-ohms, --max-ohms");
  return sets;
}

std::string partSetsText(const PartSets& sets, std::string_view table) {
  std::string resistors = setText(sets.resistors, false);
  if (sets.resistors.source == PartSet::Source::builtIn) resistors += " " + std::string(table);
  return "Resistors: " + resistors + "; capacitors: " + setText(sets.capacitors, true);
}

double nearestOnLogScale(const std::vector<double>& values, long double ideal) {
  const auto above = std::lower_bound(values.begin(), values.end(), ideal,
                                      [](double v, long double x) { return v < x; });
  // An ideal at or below the smallest value ends here, so the step back to a lower neighbour
  // further down stays inside the list.
  if (above == values.begin()) return values.front();
  if (above == values.end()) return values.back();
  // The ideal now lies above `lower` and at or below `upper`. For 10 and 22 with ideal 15 the
  // ratios are 1.47 and 1.5, so 22 wins although 10 is nearer by difference. An exact match gives
  // ln 1 = 0 and returns `upper`.
  const double upper = *above, lower = *(above - 1);
  // ln(upper / ideal) against ln(ideal / lower): the smaller wins, the lower on a tie.
  return std::log(upper / ideal) < std::log(ideal / lower) ? upper : lower;
}

}  // namespace tolvanek
