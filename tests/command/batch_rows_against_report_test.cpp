// A batch's rows, written field by field, against the one-design JSON report built as an object:
// each JSON line is that object on one line, and each CSV row holds the object's values in the
// header's columns.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "command/design_batch.h"
#include "command/design_command.h"
#include "platform/files/host_file_system.h"
#include "support/text_lines.h"

namespace tolvanek {
namespace {

using testing::linesOf;

struct Line {
  std::string kind, frequency, upper, tolerance;
};

// Every kind at every tolerance, from 1 Hz to a megahertz, and the balanced twin T whose depth
// is an exact null.
std::vector<Line> designs() {
  const char* const kinds[] = {"lowpass", "highpass", "bandpass", "notch"};
  const char* const tolerances[] = {"1", "5", "10"};
  std::vector<Line> lines{{"notch", "50", "", "1"}};
  for (int i = 0; i < 240; ++i) {
    const std::string kind = kinds[i % 4];
    const double frequency = std::pow(10.0, (i * 37 % 241) / 40.0);
    lines.push_back({kind, std::to_string(frequency),
                     kind == "bandpass" ? std::to_string(frequency * (2 + i % 7)) : "",
                     tolerances[i % 3]});
  }
  return lines;
}

// The circuit options of a run, as typed; none given: no circuit.
AnalysisArguments circuitArguments(const char* source, const char* load, const char* farads) {
  AnalysisArguments a;
  a.sourceOhms = source, a.loadOhms = load, a.loadFarads = farads;
  return a;
}

std::string batchOf(const std::vector<Line>& lines, bool json,
                    const AnalysisArguments& circuit = {}) {
  std::string input;
  for (const Line& line : lines) {
    input += line.kind + "," + line.frequency + "," + line.upper + "," + line.tolerance + "\n";
  }
  HostFileSystem files;
  std::istringstream in(input);
  std::ostringstream out, err;
  EXPECT_EQ(runDesignBatch(in, json, files, TOLVANEK_BUILD_DRIVE_C, out, err, circuitOf(circuit)),
            0)
      << err.str();
  return out.str();
}

nlohmann::ordered_json reportOf(const Line& line, const AnalysisArguments& circuit = {}) {
  DesignOptions options;
  options.analysis = circuit;
  options.analysis.figures = "basic";  // a batch's rows carry the design's own figures
  options.kind = line.kind;
  options.frequencies = {line.frequency};
  if (!line.upper.empty()) options.frequencies.push_back(line.upper);
  options.tolerance = line.tolerance;
  options.format = "json";
  options.driveC = TOLVANEK_BUILD_DRIVE_C;
  HostFileSystem files;
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(runDesignCommand(options, files, in, out, err), 0) << err.str();
  return nlohmann::ordered_json::parse(out.str());
}

// A CSV field as the object holds it: a number in its shortest text, a text quoted when it
// must be, nothing for a null or a missing key.
std::string csvFieldOf(const nlohmann::ordered_json& object, const std::string& key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return "";
  if (found->is_number_float()) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, found->get<double>()).ptr;
    return std::string(text, end);
  }
  if (!found->is_string()) return found->dump();
  const std::string text = found->get<std::string>();
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// The row the header's columns ask of the object: kind, requested_X, tolerance_percent, table,
// P_ohms or P_farads and P_panel of parts.P, the achieved figures by name, error empty.
std::string csvRowOf(const std::string& header, const nlohmann::ordered_json& report) {
  std::string row;
  std::istringstream columns(header);
  for (std::string column; std::getline(columns, column, ',');) {
    std::string field;
    if (column == "kind" || column == "tolerance_percent" || column == "table") {
      field = csvFieldOf(report, column);
    } else if (column == "source_ohms" || column == "load_ohms" || column == "load_farads") {
      field = csvFieldOf(report["circuit"], column);
    } else if (column == "warnings") {
      std::string joined;
      for (const auto& warning : report["achieved"]["warnings"]) {
        joined += (joined.empty() ? "" : "; ") + warning.get<std::string>();
      }
      field = csvFieldOf({{"w", joined}}, "w");
    } else if (column.starts_with("requested_")) {
      field = csvFieldOf(report["requested"], column.substr(10));
    } else if (column.size() > 3 && column[2] == '_' && (column[0] == 'R' || column[0] == 'C')) {
      const std::string part = column.substr(0, 2), key = column.substr(3);
      if (report["parts"].contains(part)) field = csvFieldOf(report["parts"][part], key);
    } else if (column != "error") {
      field = csvFieldOf(report["achieved"], column);
    }
    row += (row.empty() && column == "kind" ? "" : ",") + field;
  }
  return row;
}

TEST(DesignBatchRows, AreTheReportObjectOnOneLineAndInTheHeadersColumns) {
  const std::vector<Line> lines = designs();
  const std::vector<std::string> json = linesOf(batchOf(lines, true));
  const std::vector<std::string> csv = linesOf(batchOf(lines, false));
  ASSERT_EQ(json.size(), lines.size());
  ASSERT_EQ(csv.size(), lines.size() + 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const nlohmann::ordered_json report = reportOf(lines[i]);
    const std::string design = lines[i].kind + " " + lines[i].frequency + " " + lines[i].upper +
                               " at " + lines[i].tolerance + " %";
    EXPECT_EQ(json[i], report.dump()) << design;
    EXPECT_EQ(csv[i + 1], csvRowOf(csv[0], report)) << design;
  }
}

// With circuit options every line is designed in that circuit, and its rows still read as the
// report of the same design with the same options.
TEST(DesignBatchRows, CarryTheCircuitOfTheOptions) {
  const std::vector<Line> all = designs();
  std::vector<Line> lines;
  for (std::size_t i = 0; i < all.size(); i += 6) lines.push_back(all[i]);
  for (const AnalysisArguments& circuit :
       {circuitArguments("1k", "10k", "20p"), circuitArguments("", "", "1n"),
        circuitArguments("50", "", "")}) {
    const std::vector<std::string> json = linesOf(batchOf(lines, true, circuit));
    const std::vector<std::string> csv = linesOf(batchOf(lines, false, circuit));
    ASSERT_EQ(json.size(), lines.size());
    ASSERT_EQ(csv.size(), lines.size() + 1);
    EXPECT_NE(csv[0].find(",source_ohms,load_ohms,load_farads,passband_gain_db,warnings,error"),
              std::string::npos);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const nlohmann::ordered_json report = reportOf(lines[i], circuit);
      const std::string design = lines[i].kind + " " + lines[i].frequency + " " + lines[i].upper +
                                 " at " + lines[i].tolerance + " % in " + report["circuit"].dump();
      EXPECT_EQ(json[i], report.dump()) << design;
      EXPECT_EQ(csv[i + 1], csvRowOf(csv[0], report)) << design;
    }
  }
}

}  // namespace
}  // namespace tolvanek
