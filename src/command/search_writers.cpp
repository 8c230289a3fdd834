// The joint search in text and CSV: its ranked table after the design, its rows in place of the
// design's.

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "command/number_text.h"
#include "command/report_writers.h"

namespace tolvanek {
namespace {

// Anything but `upper` yields `frequency`, which holds the lower cutoff for a band pass and the
// single requested frequency for the other kinds.
double requestedOf(const SearchReport& search, Requested which) {
  return which == Requested::upper ? search.upper : search.frequency;
}

// The columns a text takes, a multibyte sign (Ω, µ) one.
std::size_t columnsOf(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // Bytes of the form 10xxxxxx continue a UTF-8 sign and are skipped. Ω is CE A9: CE counts, A9
    // does not, so the sign takes one column.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// A result with a worst-case gain is ranked by that level in decibels; the others are ranked by an
// error in percent.
std::string objectiveText(const SearchResult& result) {
  if (result.worstGainDb) return decibelText(*result.worstGainDb);
  return significantDigits(static_cast<double>(result.objective), 4) + " %";
}

// What ranks the results, in words, for the table's heading.
std::string rankedBy(const SearchReport& search) {
  // The low pass and the high pass leave the switch and share the return after it.
  switch (search.kind) {
    case FilterKind::bandPass:
      return "the larger of the edges' errors";
    case FilterKind::notch:
      return "the highest gain at " + engineering(search.frequency, "Hz") +
             " over the 64 corners (resistors " + significantDigits(search.resistorTolerance, 6) +
             " %, capacitors " + significantDigits(search.capacitorTolerance, 6) + " %)";
    case FilterKind::lowPass:
    case FilterKind::highPass:
      break;
  }
  return "the cutoff's error";
}

// The CSV's part columns: every part of every kind, its value, what it is built of and how.
void appendPartColumns(std::string& row) {
  // Three columns a part, in the order in which `writeSearchCsv` fills them; a change here needs
  // the same change in its row loop.
  for (const PartName part : kPartNames) {
    const std::string name(textOf(part));
    const std::string unit = isResistor(part) ? "ohms" : "farads";
    row += "," + name + "_" + unit + "," + name + "_values_" + unit + "," + name + "_connection";
  }
}

// A kind for each of the CSV's objective columns (the high pass ranks as the low pass does).
constexpr FilterKind kObjectiveKinds[] = {FilterKind::lowPass, FilterKind::bandPass,
                                          FilterKind::notch};

}  // namespace

// `written.figure` indexes both the result's achieved values and the network's figures, so the two
// must keep the same order. The error is worked out here from the search's own requested
// frequencies: 1010 Hz achieved for 1000 Hz gives 1.
std::optional<long double> searchWrittenValue(const SearchReport& search,
                                              const SearchResult& result,
                                              const WrittenFigure& written) {
  const long double value = result.achieved[written.figure];
  const FigureInfo& info = networkOf(search.kind).figures[written.figure];
  if (written.error) {
    const long double requested = requestedOf(search, info.requested);
    return (value - requested) / requested * 100;
  }
  if (info.form == FigureForm::depth && isExactNull(value)) return std::nullopt;
  return value;
}

std::string searchPartText(const SearchPart& part) {
  const std::string_view unit = isResistor(part.name) ? "Ω" : "F";
  // One value stands for both parts of a pair, as "2 x" says, while a single part shows its
  // `value`.
  if (part.parallel()) return "2 x " + engineering(part.values[0], unit) + " in parallel";
  return engineering(part.value, unit);
}

void writeSearchText(const SearchReport& search, std::ostream& out) {
  const SearchOutcome& outcome = search.outcome;
  out << "Search: the " << outcome.results.size() << " best of " << outcome.candidates
      << " combinations of " << search.capacitorSource << " capacitors and "
      << search.resistorSource << " resistors, " << search.neighbours
      << " on each side of each exact value, ranked by " << rankedBy(search) << "\n";
  // Returning here also protects the code below, which reads the first result for its headings.
  if (outcome.results.empty()) {
    out << "  no combination: no capacitor or no resistor of the sets fits\n";
    return;
  }
  const Network& network = networkOf(search.kind);
  // The table as cells first, so that each column is as wide as its widest cell.
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> heading = {"#"};
  // The headings take the parts of the first result, so every result must list the same parts in
  // the same order for its cells to stand under them.
  for (const SearchPart& part : outcome.results.front().parts) {
    heading.emplace_back(textOf(part.name));
  }
  for (const std::size_t figure : network.spreadFigures) {
    heading.emplace_back(network.figures[figure].title);
  }
  // The first result decides for the whole table whether there is a passband column.
  const bool passband = outcome.results.front().passbandGainDb.has_value();
  if (passband) heading.emplace_back("passband gain");
  heading.emplace_back(objectiveOf(search.kind).title);
  heading.emplace_back("values");
  heading.emplace_back("parts");
  rows.push_back(heading);
  for (std::size_t rank = 0; rank < outcome.results.size(); ++rank) {
    const SearchResult& result = outcome.results[rank];
    std::vector<std::string> cells = {std::to_string(rank + 1)};
    for (const SearchPart& part : result.parts) cells.push_back(searchPartText(part));
    for (const std::size_t figure : network.spreadFigures) {
      const FigureInfo& info = network.figures[figure];
      const long double value = result.achieved[figure];
      std::string cell =
          info.form == FigureForm::hertz ? engineering(value, "Hz") : decibelText(value);
      // Only a figure with a requested frequency shows its error: 1127.1 Hz for 1000 Hz reads
      // "1.1271 kHz (+12.71 %)". A level has nothing to be compared with.
      if (info.requested != Requested::none) {
        const long double requested = requestedOf(search, info.requested);
        cell += " (" + signedPercent((value - requested) / requested * 100) + ")";
      }
      cells.push_back(cell);
    }
    // A result without the gain still gets a cell, since leaving it out would shift the rest of
    // its row one column to the left.
    if (passband) cells.push_back(decibelText(result.passbandGainDb.value_or(0)));
    cells.push_back(objectiveText(result));
    cells.push_back(std::to_string(result.distinctValues));
    cells.push_back(std::to_string(result.partCount));
    rows.push_back(cells);
  }
  // Widths are sized by the heading, so no row may have more cells than it. They count columns
  // rather than bytes, as `padRight` does; otherwise cells with Ω or µ would upset the alignment.
  std::vector<std::size_t> widths(heading.size(), 0);
  for (const auto& cells : rows) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      widths[i] = std::max(widths[i], columnsOf(cells[i]));
    }
  }
  for (const auto& cells : rows) {
    std::string line = " ";
    for (std::size_t i = 0; i < cells.size(); ++i) {
      line += ' ';
      // Each column is padded to its widest cell plus three, and the space before the next cell
      // makes the gap four. The last cell is left unpadded.
      line += i + 1 < cells.size() ? padRight(cells[i], widths[i] + 3) : cells[i];
    }
    while (line.ends_with(' ')) line.pop_back();
    out << line << "\n";
  }
}

// Needs `record.search` to be set, which `writeReport` checks. Header and rows are built from the
// same lists in the same order, so a column added to one must be added to the other. A search
// without results writes the header alone.
void writeSearchCsv(const ReportRecord& record, std::ostream& out) {
  const SearchReport& search = *record.search;
  const Circuit& circuit = record.design.request.circuit;
  std::string text = "rank,kind,requested_cutoff_hz,requested_lower_hz,requested_upper_hz";
  appendPartColumns(text);
  if (circuit.given) text += ",source_ohms,load_ohms,load_farads,passband_gain_db";
  for (const std::string_view column : achievedColumns()) {
    text += ',';
    text += column;
  }
  for (const FilterKind kind : kObjectiveKinds) {
    text += ',';
    text += objectiveOf(kind).key;
  }
  text += ",distinct_values,part_count\n";
  const std::vector<WrittenFigure>& written = writtenFigures(networkOf(search.kind));
  // Writes the comma before the value. A field that may be empty therefore adds its own comma
  // first and appends the number only if there is one.
  const auto number = [&text](auto value) {
    text += ',';
    appendShortestText(text, value);
  };
  for (std::size_t rank = 0; rank < search.outcome.results.size(); ++rank) {
    const SearchResult& result = search.outcome.results[rank];
    text += std::to_string(rank + 1) + ",";
    // Adds the kind and three frequency fields without a closing comma, since each field that
    // follows brings its own.
    appendRequestedFields(text, search.kind, search.frequency, search.upper);
    for (const PartName name : kPartNames) {
      const auto found = std::find_if(result.parts.begin(), result.parts.end(),
                                      [name](const SearchPart& p) { return p.name == name; });
      // The three commas stand for the value, values and connection columns of a part that this
      // kind does not have.
      if (found == result.parts.end()) {
        text += ",,,";
        continue;
      }
      number(found->value);
      text += ',';
      // The semicolon keeps both values of a pair within one CSV field, as in 1580;1580.
      for (std::size_t i = 0; i < found->values.size(); ++i) {
        if (i > 0) text += ';';
        appendShortestText(text, found->values[i]);
      }
      text += found->parallel() ? ",parallel" : ",single";
    }
    // The same condition as in the header, so the four circuit columns appear in both or in
    // neither.
    if (circuit.given) {
      number(static_cast<double>(circuit.sourceOhms));
      text += ',';
      // A load without a resistance leaves its field empty rather than writing a zero, which would
      // read as a short circuit.
      if (circuit.loadOhms) appendShortestText(text, static_cast<double>(*circuit.loadOhms));
      number(static_cast<double>(circuit.loadFarads));
      text += ',';
      if (result.passbandGainDb)
        appendShortestText(text, static_cast<double>(*result.passbandGainDb));
    }
    for (const std::string_view column : achievedColumns()) {
      const auto found = std::find_if(written.begin(), written.end(),
                                      [column](const WrittenFigure& w) { return w.key == column; });
      // The field stays empty for a column of another kind and for a depth that is an exact null.
      const std::optional<long double> value =
          found == written.end() ? std::nullopt : searchWrittenValue(search, result, *found);
      text += ',';
      if (value) appendShortestText(text, static_cast<double>(*value));
    }
    for (const FilterKind kind : kObjectiveKinds) {
      text += ',';
      // Compares the keys and not the kinds, because the high pass is not in `kObjectiveKinds` and
      // fills the column it shares with the low pass. An objective that is infinite or not a
      // number leaves the field empty.
      if (objectiveOf(kind).key == objectiveOf(search.kind).key &&
          std::isfinite(result.objective)) {
        appendShortestText(text, static_cast<double>(result.objective));
      }
    }
    text +=
        "," + std::to_string(result.distinctValues) + "," + std::to_string(result.partCount) + "\n";
  }
  out << text;
}

}  // namespace tolvanek
