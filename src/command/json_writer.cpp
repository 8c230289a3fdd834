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
  nlohmann::ordered_json parts = nlohmann::ordered_json::object();
  for (const Part& part : report.parts) {
    parts[std::string(textOf(part.name))] = {
        {part.isResistor() ? "ohms" : "farads", asWritten(part.value)}, {"panel", part.panel}};
  }
  json["parts"] = parts;
  nlohmann::ordered_json achieved;
  switch (report.request.kind) {
    case FilterKind::lowPass:
    case FilterKind::highPass:
      achieved["cutoff_hz"] = static_cast<double>(report.cutoffHz);
      achieved["error_percent"] = static_cast<double>(report.errorPercent);
      break;
    case FilterKind::bandPass:
      achieved["lower_hz"] = static_cast<double>(report.bandPass.lowerHz);
      achieved["upper_hz"] = static_cast<double>(report.bandPass.upperHz);
      achieved["lower_error_percent"] = static_cast<double>(report.lowerErrorPercent);
      achieved["upper_error_percent"] = static_cast<double>(report.upperErrorPercent);
      achieved["centre_hz"] = static_cast<double>(report.bandPass.centreHz);
      achieved["peak_gain_db"] = static_cast<double>(report.bandPass.peakGainDb);
      achieved["unloaded_lower_hz"] = static_cast<double>(report.bandPass.unloadedLowerHz);
      achieved["unloaded_upper_hz"] = static_cast<double>(report.bandPass.unloadedUpperHz);
      break;
    case FilterKind::notch:
      achieved["notch_hz"] = static_cast<double>(report.notch.notchHz);
      achieved["error_percent"] = static_cast<double>(report.errorPercent);
      if (isExactNull(report.notch.depthDb)) {
        achieved["depth_db"] = nullptr;
      } else {
        achieved["depth_db"] = static_cast<double>(report.notch.depthDb);
      }
      break;
  }
  json["achieved"] = achieved;
  return json;
}

// A number for JSON: an exact null (minus infinity, or a depth below -200 dB that is only
// rounding) has no JSON number and is written null, as the text says "an exact null".
nlohmann::ordered_json jsonNumber(double value) {
  if (!std::isfinite(value) || isExactNull(value)) return nullptr;
  return value;
}

nlohmann::ordered_json choiceJson(const Choice& choice, const SpreadModel& model,
                                  const DesignReport& report) {
  nlohmann::ordered_json j = {{"parts", choice.description}, {"ohms", choice.ohms}};
  j["values_ohms"] = choice.values;
  if (!choice.connection.empty()) j["connection"] = choice.connection;
  for (std::size_t f = 0; f < choice.figures.size(); ++f) {
    const std::string name(model.figureNames[f]);
    j[name] = isDecibels(name) ? jsonNumber(choice.figures[f])
                               : nlohmann::ordered_json(choice.figures[f]);
    if (const auto requested = requestedFor(name, report)) {
      const std::string stem = name.substr(0, name.size() - 3);  // "lower" of "lower_hz"
      const std::string key =
          stem == "cutoff" || stem == "notch" ? "error_percent" : stem + "_error_percent";
      j[key] = errorPercent(choice.figures[f], *requested);
    }
  }
  return j;
}

nlohmann::ordered_json reportJson(const ReportRecord& a) {
  const DesignReport& report = a.design;
  nlohmann::ordered_json j = designJson(report);
  if (a.analysis.series) j["series"] = std::string(nameOf(*a.analysis.series));
  if (a.exact) {
    j["compensation"] = {{"exact_R1_ohms", a.exact->r1}, {"exact_R2_ohms", a.exact->r2}};
  }
  if (a.spread) {
    const Spread& s = *a.spread;
    nlohmann::ordered_json spread = {{"resistor_tolerance_percent", report.request.tolerance},
                                     {"capacitor_tolerance_percent", a.analysis.capacitorTolerance},
                                     {"corners", 1u << s.model.parts.size()},
                                     {"samples", a.analysis.samples},
                                     {"seed", a.analysis.seed},
                                     {"generator", "mt19937_64"}};
    for (std::size_t f = 0; f < s.model.figureNames.size(); ++f) {
      const std::string name(s.model.figureNames[f]);
      nlohmann::ordered_json figure = {{"nominal", jsonNumber(s.nominal[f])}};
      if (hasLowestCorner(name)) figure["worst_lowest"] = s.worst[f].lowest;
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
      alternatives[std::string(textOf(r.name))] = entry;
    }
    if (const auto& r3 = a.alternatives->notchR3FromR1) {
      alternatives["R3_as_two_R1_in_parallel"] = choiceJson(*r3, model, report);
    }
    j["alternatives"] = alternatives;
  }
  if (!a.analysis.plot.empty()) j["plot"] = a.analysis.plot.string();
  return j;
}

// ---- A batch's line, written straight into the row ----

// A number as nlohmann-json writes it, so that a batch's lines read as the report's object
// dumped on one line: its shortest digits with ".0" on a whole number, null for a value that is
// not finite.
void appendJsonNumber(std::string& row, double value) {
  if (!std::isfinite(value)) {
    row += "null";
    return;
  }
  char text[64];
  char* end = nlohmann::detail::to_chars(text, text + sizeof text, value);
  row.append(text, static_cast<std::size_t>(end - text));
}

// A text of the program's own (a kind's name, a table's path, a panel's text: UTF-8 without
// faults) in quotes, escaped as nlohmann-json escapes it.
void appendJsonString(std::string& row, std::string_view text) {
  row += '"';
  for (const char c : text) {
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
  if (!first) row += ',';
  row += '"';
  row += key;
  row += "\":";
}

void appendNumberMember(std::string& row, std::string_view key, long double value,
                        bool first = false) {
  appendKey(row, key, first);
  appendJsonNumber(row, static_cast<double>(value));
}

}  // namespace

void writeJsonReport(const ReportRecord& record, std::ostream& out) {
  out << reportJson(record).dump(2) << "\n";
}

void appendJsonRow(std::string& row, const DesignReport& report) {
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
  row += std::to_string(report.request.tolerance);
  appendKey(row, "table");
  appendJsonString(row, report.table);
  appendKey(row, "parts");
  row += '{';
  bool first = true;
  for (const Part& part : report.parts) {
    appendKey(row, textOf(part.name), std::exchange(first, false));
    appendKey(row.append("{"), part.isResistor() ? "ohms" : "farads", true);
    appendJsonNumber(row, asWritten(part.value));
    appendKey(row, "panel");
    appendJsonString(row, part.panel);
    row += '}';
  }
  row += '}';
  appendKey(row, "achieved");
  row += '{';
  switch (report.request.kind) {
    case FilterKind::lowPass:
    case FilterKind::highPass:
      appendNumberMember(row, "cutoff_hz", report.cutoffHz, true);
      appendNumberMember(row, "error_percent", report.errorPercent);
      break;
    case FilterKind::bandPass:
      appendNumberMember(row, "lower_hz", report.bandPass.lowerHz, true);
      appendNumberMember(row, "upper_hz", report.bandPass.upperHz);
      appendNumberMember(row, "lower_error_percent", report.lowerErrorPercent);
      appendNumberMember(row, "upper_error_percent", report.upperErrorPercent);
      appendNumberMember(row, "centre_hz", report.bandPass.centreHz);
      appendNumberMember(row, "peak_gain_db", report.bandPass.peakGainDb);
      appendNumberMember(row, "unloaded_lower_hz", report.bandPass.unloadedLowerHz);
      appendNumberMember(row, "unloaded_upper_hz", report.bandPass.unloadedUpperHz);
      break;
    case FilterKind::notch:
      appendNumberMember(row, "notch_hz", report.notch.notchHz, true);
      appendNumberMember(row, "error_percent", report.errorPercent);
      appendKey(row, "depth_db");
      if (isExactNull(report.notch.depthDb)) {
        row += "null";
      } else {
        appendJsonNumber(row, static_cast<double>(report.notch.depthDb));
      }
      break;
  }
  row += "}}\n";
}

void appendJsonFailureRow(std::string& row, long line, std::string_view input,
                          std::string_view error) {
  const nlohmann::ordered_json failure = {{"line", line}, {"input", input}, {"error", error}};
  row += failure.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  row += '\n';
}

}  // namespace tolvanek
