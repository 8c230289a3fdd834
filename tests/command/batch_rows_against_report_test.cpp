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

using testing::csvFields;
using testing::linesOf;

struct Line {
  std::string kind, frequency, upper, tolerance;
  std::string source = {}, load = {}, farads = {};  // the line's own circuit values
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

// Every sixth of them, each kind among them.
std::vector<Line> someDesigns() {
  const std::vector<Line> all = designs();
  std::vector<Line> lines;
  for (std::size_t i = 0; i < all.size(); i += 6) lines.push_back(all[i]);
  return lines;
}

// The circuit options of a run, as typed; none given: no circuit.
AnalysisArguments circuitArguments(const char* source, const char* load, const char* farads) {
  AnalysisArguments a;
  a.sourceOhms = source, a.loadOhms = load, a.loadFarads = farads;
  return a;
}

std::string batchOf(const std::vector<Line>& lines, bool json,
                    const AnalysisArguments& arguments = {}, const std::string& header = {}) {
  std::string input = header.empty() ? "" : header + "\n";
  for (const Line& line : lines) {
    input += line.kind + "," + line.frequency + "," + line.upper + "," + line.tolerance;
    if (header.empty()) {
      input += "," + line.source + "," + line.load + "," + line.farads;
    } else {
      // The header's order: tolerance, then load_farads, source_ohms.
      input += "," + line.farads + "," + line.source;
    }
    input += "\n";
  }
  HostFileSystem files;
  std::istringstream in(input);
  std::ostringstream out, err;
  const BatchOptions options =
      checkedBatchOptions(arguments, json ? ReportFormat::json : ReportFormat::csv);
  runDesignBatch(in, options, files, TOLVANEK_BUILD_DRIVE_C, out, err);
  return out.str();
}

// One design's JSON report with the options and the line's own circuit values in place of
// theirs, or its one line of failure on standard error.
struct Single {
  nlohmann::ordered_json report;
  std::string failure;
};

Single singleOf(const Line& line, const AnalysisArguments& arguments = {}) {
  DesignOptions options;
  options.analysis = arguments;
  if (!line.source.empty()) options.analysis.sourceOhms = line.source;
  if (!line.load.empty()) options.analysis.loadOhms = line.load;
  if (!line.farads.empty()) options.analysis.loadFarads = line.farads;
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
  if (runDesignCommand(options, files, in, out, err) != 0) return {{}, err.str()};
  return {nlohmann::ordered_json::parse(out.str()), {}};
}

nlohmann::ordered_json reportOf(const Line& line, const AnalysisArguments& circuit = {}) {
  Single single = singleOf(line, circuit);
  EXPECT_EQ(single.failure, "");
  return single.report;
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

// A column of the spread: FIGURE_worst_lowest, FIGURE_worst_highest, FIGURE_p5, _p50, _p95.
bool isSpreadColumn(const std::string& column) {
  for (const char* point : {"_worst_lowest", "_worst_highest", "_p5", "_p50", "_p95"}) {
    if (column.ends_with(point)) return true;
  }
  return false;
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
    } else if (column.starts_with("exact_")) {
      if (report.contains("compensation")) field = csvFieldOf(report["compensation"], column);
    } else if (column.starts_with("requested_")) {
      field = csvFieldOf(report["requested"], column.substr(10));
    } else if (column.size() > 3 && column[2] == '_' && (column[0] == 'R' || column[0] == 'C')) {
      const std::string part = column.substr(0, 2), key = column.substr(3);
      if (report["parts"].contains(part)) field = csvFieldOf(report["parts"][part], key);
    } else if (isSpreadColumn(column)) {
      const std::size_t point =
          column.find("_worst_") != std::string::npos ? column.find("_worst_") : column.rfind("_p");
      const std::string figure = column.substr(0, point);
      if (report.contains("spread") && report["spread"].contains(figure)) {
        field = csvFieldOf(report["spread"][figure], column.substr(point + 1));
      }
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
  const std::vector<Line> lines = someDesigns();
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

// A batch row against the one design of the same line and options: the report's object, or
// the same failure.
void expectRowOfSingle(const std::string& json, const std::string& csv, const std::string& header,
                       const Line& line, const AnalysisArguments& arguments,
                       const std::string& options) {
  const Single single = singleOf(line, arguments);
  const std::string design = line.kind + " " + line.frequency + " " + line.upper + " at " +
                             line.tolerance + " % (" + line.source + "," + line.load + "," +
                             line.farads + ") with " + options;
  if (!single.failure.empty()) {
    const nlohmann::json failure = nlohmann::json::parse(json);
    const std::string start = "tolvanek: design: ";
    EXPECT_EQ(start + failure.value("error", "") + "\n", single.failure) << design;
    // A message that starts as a formula would ("--compensate ...") is quoted for a spreadsheet.
    const std::string message = single.failure.substr(start.size());
    EXPECT_EQ(csvFields(csv).back() + "\n", (message[0] == '-' ? "'" : "") + message) << design;
    return;
  }
  EXPECT_EQ(json, single.report.dump()) << design;
  if (!csv.empty()) {
    EXPECT_EQ(csv, csvRowOf(header, single.report)) << design;
  }
}

struct OptionsCase {
  const char* name;
  AnalysisArguments arguments;
  bool csv = true;  // the options write CSV too
};

AnalysisArguments withOptions(void (*set)(AnalysisArguments&)) {
  AnalysisArguments a;
  set(a);
  return a;
}

// Every analysis option applies to every line, and each row is what the one design with the
// same options reports; a line whose kind the option does not fit (--compensate) fails as that
// design does.
TEST(DesignBatchRows, CarryTheAnalysisOfTheOptions) {
  const OptionsCase cases[] = {
      {"--spread", withOptions([](AnalysisArguments& a) {
         a.spread = true, a.samples = "64", a.seed = "3", a.capacitorTolerance = "5";
       })},
      {"--series E24", withOptions([](AnalysisArguments& a) { a.series = "E24"; })},
      {"--compensate", withOptions([](AnalysisArguments& a) { a.compensate = true; })},
      {"--alternatives", withOptions([](AnalysisArguments& a) { a.alternatives = true; }), false},
      {"--spread --series E96 in a circuit", withOptions([](AnalysisArguments& a) {
         a.spread = true, a.samples = "32", a.series = "E96", a.sourceOhms = "600";
         a.loadOhms = "47k";
       })},
  };
  std::vector<Line> lines = someDesigns();
  lines.push_back({"bandpass", "300", "3400", "5"});
  for (const OptionsCase& test : cases) {
    const std::vector<std::string> json = linesOf(batchOf(lines, true, test.arguments));
    ASSERT_EQ(json.size(), lines.size()) << test.name;
    std::vector<std::string> csv(lines.size() + 1);
    if (test.csv) csv = linesOf(batchOf(lines, false, test.arguments));
    ASSERT_EQ(csv.size(), lines.size() + 1) << test.name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      expectRowOfSingle(json[i], csv[i + 1], csv[0], lines[i], test.arguments, test.name);
    }
  }
}

// A line's own source and load win over the options', an empty field leaves the option's; a
// header may name the circuit's columns in another order.
TEST(DesignBatchRows, TakeEachLinesOwnCircuit) {
  std::vector<Line> lines = someDesigns();
  const char* const sources[] = {"", "1k", "0", "4k7"};
  const char* const loads[] = {"10k", "", "", "1M"};
  const char* const farads[] = {"", "20p", "", "1n"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines[i].source = sources[i % 4], lines[i].load = loads[i % 4];
    lines[i].farads = farads[i % 4];
  }
  for (const AnalysisArguments& arguments :
       {AnalysisArguments{}, circuitArguments("50", "", "100p"),
        withOptions([](AnalysisArguments& a) { a.spread = true, a.samples = "16"; })}) {
    const std::vector<std::string> json = linesOf(batchOf(lines, true, arguments));
    const std::vector<std::string> csv = linesOf(batchOf(lines, false, arguments));
    ASSERT_EQ(json.size(), lines.size());
    ASSERT_EQ(csv.size(), lines.size() + 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      expectRowOfSingle(json[i], csv[i + 1], csv[0], lines[i], arguments, "options");
    }
  }
  // The load's resistance has no column in this header: the option's, or open, for every line.
  std::vector<Line> named = lines;
  for (Line& line : named) line.load.clear();
  const AnalysisArguments load = circuitArguments("", "10k", "");
  const std::string header = "Kind,Frequency,Upper,Tolerance,load_farads,SOURCE_OHMS";
  const std::vector<std::string> json = linesOf(batchOf(named, true, load, header));
  const std::vector<std::string> csv = linesOf(batchOf(named, false, load, header));
  ASSERT_EQ(json.size(), named.size());
  ASSERT_EQ(csv.size(), named.size() + 1);
  for (std::size_t i = 0; i < named.size(); ++i) {
    expectRowOfSingle(json[i], csv[i + 1], csv[0], named[i], load, header);
  }
}

}  // namespace
}  // namespace tolvanek
