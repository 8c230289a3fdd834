// The CSV report and a batch's CSV rows, written field by field into the row.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command/number_text.h"
#include "command/report_writers.h"

namespace tolvanek {
namespace {

// The kind and the requested frequencies: the cutoff, or the band pass's lower and upper ones.
template <typename Hertz>
void appendRequested(std::string& row, FilterKind kind, Hertz frequency, Hertz upper) {
  row += nameOf(kind);
  row += ',';
  if (kindInfo(kind).frequencies == 2) {
    row += ',';
    appendShortestText(row, frequency);
    row += ',';
    appendShortestText(row, upper);
  } else {
    appendShortestText(row, frequency);
    row += ",,";
  }
}

}  // namespace

void appendRequestedFields(std::string& row, FilterKind kind, float frequency, float upper) {
  appendRequested(row, kind, frequency, upper);
}
void appendRequestedFields(std::string& row, FilterKind kind, double frequency, double upper) {
  appendRequested(row, kind, frequency, upper);
}

namespace {

// A field as written, in double quotes when it holds a comma, a quote or a line end.
void appendField(std::string& row, std::string_view text) {
  // A test of each character, which costs less than a search of the four for each of them.
  const auto special = [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; };
  if (std::none_of(text.begin(), text.end(), special)) {
    row += text;
    return;
  }
  row += '"';
  for (char c : text) {
    if (c == '"') row += '"';
    row += c;
  }
  row += '"';
}

// The length of the UTF-8 sequence at the start of `text`, 0 when it is not one.
std::size_t utf8Length(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;   // the range of the second byte, narrowed against overlong forms,
  unsigned char high = 0xBF;  // surrogates and code points past U+10FFFF
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// A field of a failure row, which holds what the user wrote, as a spreadsheet should show it:
// control characters as \xNN, bytes that are not UTF-8 as U+FFFD, and a field that a
// spreadsheet would run as a formula (=, +, - or @ first) quoted with a single quote first.
std::string failureField(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8Length(text.substr(i));
    if (length == 0) {
      shown += "\uFFFD";
      ++i;
    } else if (byte < 0x20 || byte == 0x7F) {
      constexpr char kHex[] = "0123456789abcdef";
      shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
      ++i;
    } else {
      shown.append(text.substr(i, length));
      i += length;
    }
  }
  const bool formula =
      !shown.empty() && std::string_view("=+-@").find(shown[0]) != std::string_view::npos;
  if (!formula) {
    std::string field;
    appendField(field, shown);
    return field;
  }
  std::string quoted = "\"'";
  for (char c : shown) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// The columns of what a design achieves, after the parts' columns R1_ohms, R1_panel ...
// C3_farads, C3_panel: every kind's figures, each once. For each kind, the figure it writes in
// each column, none where it has no such figure; worked out once, for every row to read.
const std::vector<std::optional<WrittenFigure>>& achievedColumnsOf(FilterKind kind) {
  static const auto table = [] {
    std::array<std::vector<std::optional<WrittenFigure>>, kFilterKinds.size()> columns;
    for (const FilterKind each : kFilterKinds) {
      const std::vector<WrittenFigure>& written = writtenFigures(networkOf(each));
      for (const std::string_view column : achievedColumns()) {
        const auto found =
            std::find_if(written.begin(), written.end(),
                         [column](const WrittenFigure& w) { return w.key == column; });
        columns[static_cast<std::size_t>(each)].push_back(
            found == written.end() ? std::nullopt : std::optional(*found));
      }
    }
    return columns;
  }();
  return table[static_cast<std::size_t>(kind)];
}

// The header's columns up to the error column.
void appendDesignColumns(std::string& row) {
  row += "kind,requested_cutoff_hz,requested_lower_hz,requested_upper_hz,tolerance_percent,table";
  for (const PartName part : kPartNames) {
    const std::string_view name = textOf(part);
    row += ',';
    row += name;
    row += isResistor(part) ? "_ohms," : "_farads,";
    row += name;
    row += "_panel";
  }
  for (const std::string_view column : achievedColumns()) {
    row += ',';
    row += column;
  }
}

// A design's fields up to the error column.
void appendDesignFields(std::string& row, const DesignReport& report) {
  const bool band = kindInfo(report.request.kind).frequencies == 2;
  appendRequestedFields(row, report.request.kind, band ? report.lowerCutoff : report.cutoff,
                        report.upperCutoff);
  const auto number = [&row](auto value) {
    row += ',';
    appendShortestText(row, value);
  };
  row += ',';
  row += std::to_string(report.request.tolerance);
  row += ',';
  appendField(row, report.table);
  for (const PartName name : kPartNames) {
    const Part* found = nullptr;
    for (const Part& part : report.parts) {
      if (part.name == name) found = &part;
    }
    if (found == nullptr) {
      row += ",,";
      continue;
    }
    number(writtenNumber(*found));
    row += ',';
    appendField(row, found->panel);
  }
  for (const std::optional<WrittenFigure>& column : achievedColumnsOf(report.request.kind)) {
    const std::optional<long double> value = column ? writtenValue(report, *column) : std::nullopt;
    if (value) {
      number(static_cast<double>(*value));
    } else {
      row += ',';
    }
  }
}

// The circuit's columns, written when a circuit option is given.
constexpr std::string_view kCircuitColumns =
    ",source_ohms,load_ohms,load_farads,passband_gain_db,warnings";

void appendCircuitFields(std::string& row, const DesignReport& report) {
  const Circuit& circuit = report.request.circuit;
  row += ',';
  appendShortestText(row, static_cast<double>(circuit.sourceOhms));
  row += ',';
  if (circuit.loadOhms) appendShortestText(row, static_cast<double>(*circuit.loadOhms));
  row += ',';
  appendShortestText(row, static_cast<double>(circuit.loadFarads));
  row += ',';
  if (report.passbandGainDb) appendShortestText(row, static_cast<double>(*report.passbandGainDb));
  std::string warnings;
  for (const std::string& warning : report.warnings) {
    if (!warnings.empty()) warnings += "; ";
    warnings += warning;
  }
  row += ',';
  appendField(row, warnings);
}

// The further figures' columns: every kind's, each once, in the order of the kinds.
const std::vector<std::string_view>& extraColumns() {
  static const std::vector<std::string_view> columns = [] {
    std::vector<std::string_view> keys;
    for (const FilterKind kind : kFilterKinds) {
      for (const ExtraFigureInfo& figure : networkOf(kind).extraFigures) {
        if (std::find(keys.begin(), keys.end(), figure.key) == keys.end()) {
          keys.push_back(figure.key);
        }
      }
    }
    return keys;
  }();
  return columns;
}

// The further figures' columns, empty where the kind has none, then three for each frequency
// asked for: at1_hz, at1_gain_db, at1_phase_deg ...
void appendFurtherFigures(std::string& header, std::string& row, const ReportRecord& record) {
  if (record.analysis.furtherFigures) {
    const std::span<const ExtraFigureInfo> extra =
        networkOf(record.design.request.kind).extraFigures;
    for (const std::string_view column : extraColumns()) {
      header += ',';
      header += column;
      row += ',';
      for (std::size_t i = 0; i < extra.size(); ++i) {
        if (extra[i].key == column && record.extra[i]) {
          appendShortestText(row, static_cast<double>(*record.extra[i]));
        }
      }
    }
  }
  for (std::size_t i = 0; i < record.at.size(); ++i) {
    const std::string at = ",at" + std::to_string(i + 1);
    header += at + "_hz" + at + "_gain_db" + at + "_phase_deg";
    const GainAndPhase& point = record.at[i];
    row += ',';
    appendShortestText(row, point.hertz);
    row += ',';
    if (std::isfinite(point.gainDb) && !isExactNull(point.gainDb)) {
      appendShortestText(row, static_cast<double>(point.gainDb));
    }
    row += ',';
    appendShortestText(row, static_cast<double>(point.phaseDeg));
  }
}

// A figure of the spread, empty when it has no finite value.
void appendFigure(std::string& row, double value) {
  row += ',';
  if (std::isfinite(value)) appendShortestText(row, value);
}

}  // namespace

void appendCsvField(std::string& row, std::string_view text) {
  appendField(row, text);
}

void writeCsvReport(const ReportRecord& record, std::ostream& out) {
  std::string header, row;
  appendDesignColumns(header);
  appendDesignFields(row, record.design);
  if (record.design.request.circuit.given) {
    header += kCircuitColumns;
    appendCircuitFields(row, record.design);
  }
  appendFurtherFigures(header, row, record);
  if (record.exact) {
    header += ",exact_R1_ohms,exact_R2_ohms";
    row += ',';
    appendShortestText(row, record.exact->r1);
    row += ',';
    appendShortestText(row, record.exact->r2);
  }
  if (record.spread) {
    const Spread& s = *record.spread;
    for (std::size_t f = 0; f < s.model.figures.size(); ++f) {
      const FigureInfo& figure = *s.model.figures[f];
      const std::string name(figure.key);
      header += "," + name + "_worst_lowest," + name + "_worst_highest," + name + "_p5," + name +
                "_p50," + name + "_p95";
      if (hasLowestCorner(figure)) {
        appendFigure(row, s.worst[f].lowest);
      } else {
        row += ',';
      }
      appendFigure(row, s.worst[f].highest);
      appendFigure(row, asDrawn(s.percentiles[f].p5));
      appendFigure(row, asDrawn(s.percentiles[f].p50));
      appendFigure(row, asDrawn(s.percentiles[f].p95));
    }
  }
  out << header << ",error\n" << row << ",\n";
}

void appendCsvFailureRow(std::string& row, std::string_view kind, std::string_view frequency,
                         std::string_view upper, std::string_view tolerance,
                         std::string_view message, bool circuit) {
  const std::optional<FilterKind> named = filterKindNamed(kind);
  const bool twoFrequencies = named && kindInfo(*named).frequencies == 2;
  row += failureField(kind) + "," + (twoFrequencies ? "" : failureField(frequency)) + "," +
         (twoFrequencies ? failureField(frequency) : "") + "," + failureField(upper) + "," +
         failureField(tolerance) + ",";
  row.append(kPartNames.size() * 2 + achievedColumns().size(), ',');
  if (circuit) row.append(std::count(kCircuitColumns.begin(), kCircuitColumns.end(), ','), ',');
  row += "," + failureField(message) + "\n";
}

// ---- A batch's rows with analysis options ----

namespace {

// Every kind's spread figures, each once, in the order of the kinds.
const std::vector<std::string_view>& spreadColumns() {
  static const std::vector<std::string_view> keys = [] {
    std::vector<std::string_view> all;
    for (const FilterKind kind : kFilterKinds) {
      const Network& network = networkOf(kind);
      for (const std::size_t figure : network.spreadFigures) {
        const std::string_view key = network.figures[figure].key;
        if (std::find(all.begin(), all.end(), key) == all.end()) all.push_back(key);
      }
    }
    return all;
  }();
  return keys;
}

constexpr std::string_view kExactColumns = ",exact_R1_ohms,exact_R2_ohms";
constexpr std::string_view kSpreadPoints[] = {"_worst_lowest", "_worst_highest", "_p5", "_p50",
                                              "_p95"};

// The columns after the design's, up to the error column.
void appendAnalysisColumns(std::string& row, const CsvBatchColumns& columns) {
  if (columns.circuit) row += kCircuitColumns;
  if (columns.exact) row += kExactColumns;
  if (!columns.spread) return;
  for (const std::string_view key : spreadColumns()) {
    for (const std::string_view point : kSpreadPoints) {
      row += ',';
      row += key;
      row += point;
    }
  }
}

std::size_t analysisColumnCount(const CsvBatchColumns& columns) {
  std::string header;
  appendAnalysisColumns(header, columns);
  return static_cast<std::size_t>(std::count(header.begin(), header.end(), ','));
}

}  // namespace

void appendCsvBatchHeader(std::string& row, const CsvBatchColumns& columns) {
  appendDesignColumns(row);
  appendAnalysisColumns(row, columns);
  row += ",error\n";
}

void appendCsvBatchRow(std::string& row, const ReportRecord& record,
                       const CsvBatchColumns& columns) {
  const DesignReport& report = record.design;
  appendDesignFields(row, report);
  if (columns.circuit) {
    if (report.request.circuit.given) {
      appendCircuitFields(row, report);
    } else {
      row.append(
          static_cast<std::size_t>(std::count(kCircuitColumns.begin(), kCircuitColumns.end(), ',')),
          ',');
    }
  }
  if (columns.exact) {
    row += ',';
    if (record.exact) appendShortestText(row, record.exact->r1);
    row += ',';
    if (record.exact) appendShortestText(row, record.exact->r2);
  }
  if (columns.spread) {
    for (const std::string_view key : spreadColumns()) {
      const Spread* s = record.spread ? &*record.spread : nullptr;
      std::size_t f = 0;
      while (s != nullptr && f < s->model.figures.size() && s->model.figures[f]->key != key) ++f;
      if (s == nullptr || f == s->model.figures.size()) {
        row.append(std::size(kSpreadPoints), ',');
        continue;
      }
      if (hasLowestCorner(*s->model.figures[f])) {
        appendFigure(row, s->worst[f].lowest);
      } else {
        row += ',';
      }
      appendFigure(row, s->worst[f].highest);
      appendFigure(row, asDrawn(s->percentiles[f].p5));
      appendFigure(row, asDrawn(s->percentiles[f].p50));
      appendFigure(row, asDrawn(s->percentiles[f].p95));
    }
  }
  row += ",\n";
}

void appendCsvBatchFailureRow(std::string& row, std::string_view kind, std::string_view frequency,
                              std::string_view upper, std::string_view tolerance,
                              std::string_view message, const CsvBatchColumns& columns) {
  // The row of a plain batch, then the analysis's empty columns before the error column.
  appendCsvFailureRow(row, kind, frequency, upper, tolerance, "", columns.circuit);
  row.resize(row.size() - 2);  // its empty message's ",\n"
  CsvBatchColumns others = columns;
  others.circuit = false;
  row.append(analysisColumnCount(others), ',');
  row += "," + failureField(message) + "\n";
}

}  // namespace tolvanek
