// The JSON report, and a batch's JSON lines written straight into the row; the only file of the
// command that includes nlohmann-json.

#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <utility>

#include "command/number_text.h"
#include "command/report_writers.h"

namespace tolvanek {
namespace {

// Turns a finished design and its optional analyses into JSON along two routes. One builds an
// insertion-ordered tree: designJson lays down the base members, reportJson adds a section for
// each analysis the record holds, and the tree is dumped indented or on one line. The other,
// appendJsonRow, appends the base members as text with no tree in between. Both routes must keep
// the same keys, order and omissions, so a change to designJson's members belongs in appendJsonRow
// too. Numbers that JSON cannot hold become null on either route.
nlohmann::ordered_json designJson(const DesignReport& report) {
  nlohmann::ordered_json json;
  json["kind"] = nameOf(report.request.kind);
  nlohmann::ordered_json requested;
  if (kindInfo(report.request.kind).frequencies == 2) {
    requested["lower_hz"] = asWritten(report.lowerCutoff);
    requested["upper_hz"] = asWritten(report.upperCutoff);
  } else {
    requested["cutoff_hz"] = asWritten(report.cutoff);
  }
  json["requested"] = requested;
  json["tolerance_percent"] = report.request.tolerance;
  json["table"] = report.table;
  const Circuit& circuit = report.request.circuit;
  if (circuit.given) {
    // The load's resistance is optional, and its absence is written as null so that the key stays.
    // Both branches are wrapped in the JSON type because a conditional needs one common type.
    json["circuit"] = {{"source_ohms", static_cast<double>(circuit.sourceOhms)},
                       {"load_ohms", circuit.loadOhms ? nlohmann::ordered_json(
                                                            static_cast<double>(*circuit.loadOhms))
                                                      : nlohmann::ordered_json(nullptr)},
                       {"load_farads", static_cast<double>(circuit.loadFarads)}};
  }
  // A default-constructed value is null until its first key is set. Starting from object() makes
  // an empty list of parts come out as {} and not null.
  nlohmann::ordered_json parts = nlohmann::ordered_json::object();
  for (const Part& part : report.parts) {
    // The library reads a braced list of pairs that each begin with a string as an object, so this
    // makes two members: "ohms" or "farads", then "panel".
    parts[std::string(textOf(part.name))] = {
        {part.isResistor() ? "ohms" : "farads", writtenNumber(part)}, {"panel", part.panel}};
  }
  json["parts"] = parts;
  nlohmann::ordered_json achieved;
  // Each figure of the network keeps its key even without a value, so the reports of one network
  // share the same figure keys.
  for (const WrittenFigure& written : writtenFigures(networkOf(report.request.kind))) {
    const std::optional<long double> value = writtenValue(report, written);
    if (value) {
      achieved[written.key] = static_cast<double>(*value);
    } else {
      achieved[written.key] = nullptr;
    }
  }
  if (report.passbandGainDb)
    achieved["passband_gain_db"] = static_cast<double>(*report.passbandGainDb);
  // Within a circuit the list is written even when it is empty, so [] says that there was nothing
  // to warn of; without a circuit the key is absent.
  if (circuit.given) achieved["warnings"] = report.warnings;
  json["achieved"] = achieved;
  return json;
}

// A number for JSON: an exact null (minus infinity, or a depth below -200 dB that is only
// rounding) has no JSON number and is written null, as the text says "an exact null".
nlohmann::ordered_json jsonNumber(double value) {
  // The finiteness test also turns plus infinity and NaN into null; isExactNull then catches the
  // finite depths.
  if (!std::isfinite(value) || isExactNull(value)) return nullptr;
  return value;
}

// A part as a choice names it: its description, value, the values it is made of.
nlohmann::ordered_json choicePartJson(const Choice& choice) {
  nlohmann::ordered_json j = {{"parts", choice.description}, {"ohms", choice.ohms}};
  j["values_ohms"] = choice.values;
  if (!choice.connection.empty()) j["connection"] = choice.connection;
  return j;
}

// What the choice gains on the design's own parts, by the figure the alternatives name.
nlohmann::ordered_json improvementJson(const Improvement& i) {
  nlohmann::ordered_json j = {{"own", jsonNumber(i.own)}, {"achieved", jsonNumber(i.achieved)}};
  // The difference can be infinite when one side is an exact null, so it is tested before it is
  // written.
  const double better = i.betterBy();
  j[i.byGain ? "better_by_db" : "better_by_points"] =
      std::isfinite(better) ? nlohmann::ordered_json(better) : nullptr;
  // `band` holds a different quantity in each case: the worst corner's gain in dB when the
  // comparison is by gain, otherwise a tolerance band in percent. The key has to change with it.
  if (i.byGain) {
    j["worst_corner_db"] = jsonNumber(i.band);
  } else {
    j["tolerance_band_percent"] = i.band;
  }
  j["within_tolerance_band"] = i.withinBand();
  return j;
}

// Writes the choice's own part, then its figures and what they gain. choice.figures[f] is the
// value of model.figures[f], so the model passed in must list the same figures in the same order
// as the one the choice was computed with.
nlohmann::ordered_json choiceJson(const Choice& choice, const SpreadModel& model,
                                  const DesignReport& report) {
  nlohmann::ordered_json j = choicePartJson(choice);
  for (const Choice& part : choice.with)
    j["with"][std::string(textOf(choice.withName))] = choicePartJson(part);
  for (std::size_t f = 0; f < choice.figures.size(); ++f) {
    const FigureInfo& figure = *model.figures[f];
    // Only a gain in decibels can be an exact null, so only those figures go through jsonNumber;
    // the others are written as they are.
    j[std::string(figure.key)] = isDecibels(figure) ? jsonNumber(choice.figures[f])
                                                    : nlohmann::ordered_json(choice.figures[f]);
    // A figure gets an error member only if the request fixes a value for it; otherwise the key is
    // left out.
    if (const auto requested = requestedFor(figure, report)) {
      j[std::string(figure.errorKey)] = errorPercent(choice.figures[f], *requested);
    }
  }
  if (choice.improvement.byGain) j["gain_at_request_db"] = jsonNumber(choice.improvement.achieved);
  j["improvement"] = improvementJson(choice.improvement);
  return j;
}

// The parts a design may use: each set's name, and for a series or a file its bounds and how
// many of its values lie within them.
nlohmann::ordered_json partSetsJson(const PartSets& sets, const std::string& table) {
  const auto setJson = [](const PartSet& set, bool capacitors) {
    nlohmann::ordered_json j = {{"set", set.name(capacitors)}};
    // A built-in set has neither bounds nor a count here, so it is written by its name alone.
    if (set.source != PartSet::Source::builtIn) {
      j[capacitors ? "min_farads" : "min_ohms"] = set.low;
      j[capacitors ? "max_farads" : "max_ohms"] = set.high;
      j["values"] = set.values.size();
    }
    return j;
  };
  nlohmann::ordered_json resistors = setJson(sets.resistors, false);
  if (sets.resistors.source == PartSet::Source::builtIn) resistors["table"] = table;
  return {{"resistors", resistors}, {"capacitors", setJson(sets.capacitors, true)}};
}

// The further figures at the end of "achieved", null where the network has none, and the gain
// and phase at each frequency asked for.
void addFurtherFigures(nlohmann::ordered_json& j, const ReportRecord& a) {
  if (a.analysis.furtherFigures) {
    // a.extra runs parallel to the network's extraFigures: entry i of one is the value of entry i
    // of the other. The keys join the "achieved" object that designJson has already made, after
    // its members.
    const std::span<const ExtraFigureInfo> extra = networkOf(a.design.request.kind).extraFigures;
    for (std::size_t i = 0; i < extra.size(); ++i) {
      j["achieved"][std::string(extra[i].key)] =
          a.extra[i] ? nlohmann::ordered_json(static_cast<double>(*a.extra[i])) : nullptr;
    }
  }
  // With no frequency asked for, "at" is left out rather than written as an empty array.
  if (a.at.empty()) return;
  nlohmann::ordered_json at = nlohmann::ordered_json::array();
  for (const GainAndPhase& point : a.at) {
    at.push_back({{"hz", point.hertz},
                  {"gain_db", jsonNumber(static_cast<double>(point.gainDb))},
                  {"phase_deg", static_cast<double>(point.phaseDeg)}});
  }
  j["at"] = at;
}

// The joint search: what ranks it, its space and its results, each with its parts, its figures
// in the circuit and what it costs to stock and build.
nlohmann::ordered_json searchJson(const SearchReport& search) {
  // The name serves twice: as the value of "objective" and, in each result's "achieved", as the
  // key of the ranking figure. A reader can look up the second by the first.
  const std::string objective(objectiveOf(search.kind).key);
  nlohmann::ordered_json j = {{"objective", objective},
                              {"neighbours", search.neighbours},
                              {"candidates", search.outcome.candidates},
                              {"capacitors", search.capacitorSource},
                              {"resistors", search.resistorSource}};
  // The tolerances enter only the notch's objective, its worst gain over the corners, so they are
  // not written for the other kinds.
  if (search.kind == FilterKind::notch) {
    j["resistor_tolerance_percent"] = search.resistorTolerance;
    j["capacitor_tolerance_percent"] = search.capacitorTolerance;
  }
  nlohmann::ordered_json results = nlohmann::ordered_json::array();
  for (const SearchResult& result : search.outcome.results) {
    nlohmann::ordered_json parts = nlohmann::ordered_json::object();
    for (const SearchPart& part : result.parts) {
      const bool resistor = isResistor(part.name);
      nlohmann::ordered_json entry = {{resistor ? "ohms" : "farads", part.value}};
      // The entry's main value is what the pair makes together, and the list shows what to place.
      // Two 10000 ohm resistors in parallel give "ohms" 5000 and "values_ohms" [10000, 10000]; two
      // equal capacitors give twice the single value.
      if (part.parallel()) {
        entry[resistor ? "values_ohms" : "values_farads"] = part.values;
        entry["connection"] = "parallel";
      }
      parts[std::string(textOf(part.name))] = entry;
    }
    nlohmann::ordered_json achieved;
    for (const WrittenFigure& written : writtenFigures(networkOf(search.kind))) {
      const std::optional<long double> value = searchWrittenValue(search, result, written);
      achieved[written.key] =
          value ? nlohmann::ordered_json(static_cast<double>(*value)) : nlohmann::ordered_json();
    }
    if (result.passbandGainDb) {
      achieved["passband_gain_db"] = static_cast<double>(*result.passbandGainDb);
    }
    // For the notch the objective is a gain and may be an exact null, hence jsonNumber.
    achieved[objective] = jsonNumber(static_cast<double>(result.objective));
    results.push_back({{"parts", parts},
                       {"achieved", achieved},
                       {"distinct_values", result.distinctValues},
                       {"part_count", result.partCount}});
  }
  j["results"] = results;
  return j;
}

// designJson must run first, because addFurtherFigures extends the "achieved" object it creates.
// Each later section is written only if the record holds it, so a plain design yields the base
// members alone.
nlohmann::ordered_json reportJson(const ReportRecord& a) {
  const DesignReport& report = a.design;
  nlohmann::ordered_json j = designJson(report);
  addFurtherFigures(j, a);
  if (a.analysis.series) j["series"] = std::string(nameOf(*a.analysis.series));
  if (a.analysis.sets.named) j["part_sets"] = partSetsJson(a.analysis.sets, report.table);
  if (a.exact) {
    j["compensation"] = {{"exact_R1_ohms", a.exact->r1}, {"exact_R2_ohms", a.exact->r2}};
  }
  if (a.spread) {
    const Spread& s = *a.spread;
    // The corners are 2 to the power of the number of toleranced parts: four parts give 1u << 4 =
    // 16. The count of parts must stay below the bits of an unsigned int.
    nlohmann::ordered_json spread = {{"resistor_tolerance_percent", report.request.tolerance},
                                     {"capacitor_tolerance_percent", a.analysis.capacitorTolerance},
                                     {"corners", 1u << s.model.parts.size()},
                                     {"samples", a.analysis.samples},
                                     {"seed", a.analysis.seed},
                                     {"generator", "mt19937_64"}};
    // The nominal values, worst corners and percentiles all share the index of the model's
    // figures.
    for (std::size_t f = 0; f < s.model.figures.size(); ++f) {
      const FigureInfo& info = *s.model.figures[f];
      const std::string name(info.key);
      nlohmann::ordered_json figure = {{"nominal", jsonNumber(s.nominal[f])}};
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
    // choiceJson reads only the figures of this model, to pair each choice's numbers with their
    // keys and units.
    const SpreadModel model = spreadModelOf(partsOf(report), 0, 0);
    nlohmann::ordered_json alternatives = nlohmann::ordered_json::object();
    const Alternatives& all = *a.alternatives;
    const std::string_view judgedBy = all.judgedBy;
    alternatives["judged_by"] = judgedBy;
    // The frequency means something only when the choices are judged by the gain at the request,
    // so it is written only then.
    if (judgedBy == "gain_at_request_db") alternatives["request_hz"] = all.requestHz;
    alternatives["resistor_tolerance_percent"] = all.resistorTolerance;
    alternatives["capacitor_tolerance_percent"] = all.capacitorTolerance;
    for (const ResistorAlternatives& r : all.resistors) {
      nlohmann::ordered_json entry = {
          {"ohms", r.chosen}, {"exact_ohms", r.target}, {"loading_corrected", r.corrected}};
      if (r.otherNeighbour) entry["other_neighbour"] = choiceJson(*r.otherNeighbour, model, report);
      if (r.bestPair) {
        entry["best_pair"] = choiceJson(*r.bestPair, model, report);
        // The entry already holds its own copy of the pair's JSON, so the error against the exact
        // resistance is added to that copy.
        entry["best_pair"]["ohms_error_percent"] = errorPercent(r.bestPair->ohms, r.target);
      }
      alternatives[std::string(textOf(r.name))] = entry;
    }
    // This pair belongs to the design as a whole, so it sits beside the resistors' entries and not
    // inside one of them.
    if (const auto& pair = a.alternatives->parallelPair) {
      alternatives[parallelPairTitle(report.request.kind, '_')] = choiceJson(*pair, model, report);
    }
    j["alternatives"] = alternatives;
  }
  if (!a.analysis.plot.empty()) j["plot"] = a.analysis.plot.string();
  if (a.search) j["search"] = searchJson(*a.search);
  return j;
}

// ---- A batch's line, written straight into the row ----

// A number as nlohmann-json writes it, so that a batch's lines read as the report's object
// dumped on one line: its shortest digits with ".0" on a whole number, null for a value that is
// not finite.
void appendJsonNumber(std::string& row, double value) {
  // This test must come before the conversion, which accepts finite values only.
  if (!std::isfinite(value)) {
    row += "null";
    return;
  }
  // The shortest digits of a double take at most 24 characters, as in -1.2345678901234567e-308, so
  // 64 is ample.
  char text[64];
  // The library's own routine keeps the digits identical to a dump: 10000 gives 10000.0 and 1e-8
  // gives 1e-08. It writes no terminating zero, so the returned end sets the length. It lives in
  // the library's internal namespace, so check it when the library is upgraded.
  char* end = nlohmann::detail::to_chars(text, text + sizeof text, value);
  row.append(text, static_cast<std::size_t>(end - text));
}

// A text of the program's own (a kind's name, a table's path, a panel's text: UTF-8 without
// faults) in quotes, escaped as nlohmann-json escapes it.
void appendJsonString(std::string& row, std::string_view text) {
  row += '"';
  for (const char c : text) {
    // Where char is signed, the bytes of a multi-byte UTF-8 character are negative. Compared as
    // char they would pass the control-character test below and index kHex out of range.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\b':
        row += "\\b";
        break;
      case '\t':
        row += "\\t";
        break;
      case '\n':
        row += "\\n";
        break;
      case '\f':
        row += "\\f";
        break;
      case '\r':
        row += "\\r";
        break;
      case '"':
        row += "\\\"";
        break;
      case '\\':
        row += "\\\\";
        break;
      default:
        if (byte <= 0x1F) {
          constexpr char kHex[] = "0123456789abcdef";
          row += "\\u00";
          row += kHex[byte >> 4];
          row += kHex[byte & 0xF];
        } else {
          row += c;
        }
    }
  }
  row += '"';
}

// `"key":` after the first member of an object.
void appendKey(std::string& row, std::string_view key, bool first = false) {
  // The caller writes the opening brace and says which member is first. The key is copied without
  // escaping, so it must hold no quote, backslash or control character.
  if (!first) row += ',';
  row += '"';
  row += key;
  row += "\":";
}

}  // namespace

// The whole text is built before the stream receives any of it, so an exception while building
// leaves the output untouched.
void writeJsonReport(const ReportRecord& record, std::ostream& out) {
  // A file's name as typed (a stock file, the plot) need not be UTF-8: its other bytes are
  // written as U+FFFD, where a strict dump would throw.
  out << reportJson(record).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

// Appends one design as a line and leaves what the row already holds. It takes the design alone,
// so it writes no analysis section; a record that has them goes through appendJsonReportRow.
void appendJsonRow(std::string& row, const DesignReport& report) {
  // append returns the row itself, so the brace is in place before appendKey adds the key.
  appendKey(row.append("{"), "kind", true);
  appendJsonString(row, nameOf(report.request.kind));
  appendKey(row, "requested");
  row += '{';
  if (kindInfo(report.request.kind).frequencies == 2) {
    appendKey(row, "lower_hz", true);
    appendJsonNumber(row, asWritten(report.lowerCutoff));
    appendKey(row, "upper_hz");
    appendJsonNumber(row, asWritten(report.upperCutoff));
  } else {
    appendKey(row, "cutoff_hz", true);
    appendJsonNumber(row, asWritten(report.cutoff));
  }
  row += '}';
  appendKey(row, "tolerance_percent");
  // This matches the library's output only for an integer tolerance: std::to_string writes a
  // floating value with six decimals, such as 5.000000.
  row += std::to_string(report.request.tolerance);
  appendKey(row, "table");
  appendJsonString(row, report.table);
  const Circuit& circuit = report.request.circuit;
  if (circuit.given) {
    appendKey(row, "circuit");
    appendKey(row.append("{"), "source_ohms", true);
    appendJsonNumber(row, static_cast<double>(circuit.sourceOhms));
    appendKey(row, "load_ohms");
    if (circuit.loadOhms) {
      appendJsonNumber(row, static_cast<double>(*circuit.loadOhms));
    } else {
      row += "null";
    }
    appendKey(row, "load_farads");
    appendJsonNumber(row, static_cast<double>(circuit.loadFarads));
    row += '}';
  }
  appendKey(row, "parts");
  row += '{';
  bool first = true;
  for (const Part& part : report.parts) {
    // std::exchange hands over the old flag and clears it, so the first part gets no comma and
    // each later one does.
    appendKey(row, textOf(part.name), std::exchange(first, false));
    appendKey(row.append("{"), part.isResistor() ? "ohms" : "farads", true);
    appendJsonNumber(row, writtenNumber(part));
    appendKey(row, "panel");
    appendJsonString(row, part.panel);
    row += '}';
  }
  row += '}';
  appendKey(row, "achieved");
  row += '{';
  // A new object needs a flag of its own, since the parts have already cleared `first`.
  bool firstFigure = true;
  for (const WrittenFigure& written : writtenFigures(networkOf(report.request.kind))) {
    appendKey(row, written.key, std::exchange(firstFigure, false));
    if (const std::optional<long double> value = writtenValue(report, written)) {
      appendJsonNumber(row, static_cast<double>(*value));
    } else {
      row += "null";
    }
  }
  // This key and "warnings" are written with a leading comma, so they rely on at least one figure
  // standing before them.
  if (report.passbandGainDb) {
    appendKey(row, "passband_gain_db");
    appendJsonNumber(row, static_cast<double>(*report.passbandGainDb));
  }
  if (circuit.given) {
    appendKey(row, "warnings");
    row += '[';
    for (std::size_t i = 0; i < report.warnings.size(); ++i) {
      if (i > 0) row += ',';
      appendJsonString(row, report.warnings[i]);
    }
    row += ']';
  }
  // The two braces close "achieved" and then the row's object; the newline ends the record.
  row += "}}\n";
}

// Goes through the tree, so the row carries every section the record holds. dump() without an
// indent writes no line breaks and escapes those inside strings, which keeps one record to one
// line.
void appendJsonReportRow(std::string& row, const ReportRecord& record) {
  row += reportJson(record).dump();
  row += '\n';
}

// Records an input that failed as a line of its own among the results. The input is echoed as it
// came and need not be UTF-8, so faulty bytes are replaced instead of raising a second error; the
// indent of -1 keeps it on one line.
void appendJsonFailureRow(std::string& row, long line, std::string_view input,
                          std::string_view error) {
  const nlohmann::ordered_json failure = {{"line", line}, {"input", input}, {"error", error}};
  row += failure.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  row += '\n';
}

}  // namespace tolvanek
