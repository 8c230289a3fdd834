// The exports an engineer takes into the next tool: the KiCad schematic read back by a KiCad file
// parser of its own (tests/command/kicad_reader, installed by tools/setup.sh test) and its nets
// compared with the plain SPICE netlist of the same design, which ngspice_test.cpp holds to the
// report's figures; and the bill of materials, a parallel pair in both.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command/built_parts.h"
#include "command/command_run.h"
#include "command/report_record.h"
#include "command/report_writers.h"
#include "platform/files/host_file_system.h"
#include "support/text_lines.h"

namespace tolvanek {
namespace {

using testing::CommandRun;
using testing::linesOf;
using testing::runCommand;

// An element of a netlist: its reference as the schematic names it, its nodes, its value.
struct Element {
  std::string reference;
  std::string from, to;
  double value;
};

// The resistors and capacitors of a SPICE netlist (the source's resistance and the load's parts
// RS, RL, CL are RS1, RL1 and CL1 in the schematic).
std::vector<Element> elementsOf(const std::string& netlist) {
  std::vector<Element> elements;
  for (const std::string& line : linesOf(netlist)) {
    if (line.empty() || (line[0] != 'R' && line[0] != 'C')) continue;
    std::istringstream words(line);
    Element element;
    std::string value;
    words >> element.reference >> element.from >> element.to >> value;
    element.value = std::stod(value);
    if (element.reference.size() == 2 && std::isalpha(element.reference[1]))
      element.reference += "1";
    elements.push_back(element);
  }
  return elements;
}

// "3.16k", "100n", "47": a schematic's value in ohms or farads.
double valueOf(const std::string& text) {
  static const std::map<char, double> kPrefixes = {{'p', 1e-12}, {'n', 1e-9}, {'u', 1e-6},
                                                   {'m', 1e-3},  {'k', 1e3},  {'M', 1e6},
                                                   {'G', 1e9},   {'T', 1e12}};
  std::size_t end = 0;
  const double number = std::stod(text, &end);
  if (end == text.size()) return number;
  EXPECT_EQ(end + 1, text.size()) << text;
  return number * kPrefixes.at(text[end]);
}

// What the parser reads of a schematic: its symbols, nets and points off the grid.
nlohmann::json readBack(const std::string& schematic) {
  const std::filesystem::path reader = TOLVANEK_KICAD_READER;
  EXPECT_TRUE(std::filesystem::exists(reader.parent_path() / "node_modules" / "kicadts"))
      << "the KiCad file parser is not installed: run tools/setup.sh test";
  const testing::ScratchFolder scratch("kicad");
  const testing::fs::path& folder = scratch.path();
  std::ofstream(folder / "design.kicad_sch") << schematic;
  const std::string command = "cd " + folder.string() + " && node '" + reader.string() +
                              "' design.kicad_sch >nets.json 2>err.txt </dev/null";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << testing::readFile(folder / "err.txt");
  return nlohmann::json::parse(testing::readFile(folder / "nets.json"));
}

// The schematic's nets are the netlist's: each pin of each element on the net of its node, In,
// Out and GND (and Source behind a source resistance) by those labels, no two nets joined, no
// pin left open; every value the element's; only the filter's own parts in the bill of
// materials; everything on the grid.
void expectSameCircuit(const std::string& schematic, const std::vector<Element>& elements,
                       const std::string& what) {
  const nlohmann::json read = readBack(schematic);
  EXPECT_EQ(read["version"], 20211123) << what;
  EXPECT_TRUE(read["offGrid"].empty()) << what << ": " << read["offGrid"].dump();

  std::map<std::string, std::set<std::string>> expected;  // node: its pins
  for (const Element& element : elements) {
    expected[element.from].insert(element.reference + ".1");
    expected[element.to].insert(element.reference + ".2");
  }
  const std::map<std::string, std::string> kLabels = {
      {"in", "In"}, {"out", "Out"}, {"0", "GND"}, {"src", "Source"}};
  std::set<std::set<std::string>> expectedNets, readNets;
  for (const auto& [node, pins] : expected) {
    expectedNets.insert(pins);
    const auto label = kLabels.find(node);
    if (label == kLabels.end()) continue;
    bool found = false;
    for (const nlohmann::json& net : read["nets"]) {
      const std::vector<std::string> labels = net["labels"];
      if (std::find(labels.begin(), labels.end(), label->second) == labels.end()) continue;
      found = true;
      const std::vector<std::string> netPins = net["pins"];
      EXPECT_EQ(std::set<std::string>(netPins.begin(), netPins.end()), pins)
          << what << ": net " << label->second;
    }
    EXPECT_TRUE(found) << what << ": no net labelled " << label->second;
  }
  for (const nlohmann::json& net : read["nets"]) {
    const std::vector<std::string> pins = net["pins"];
    readNets.insert(std::set<std::string>(pins.begin(), pins.end()));
    const std::set<std::string> labels = net["labels"];
    EXPECT_EQ(labels.size(), 1U) << what << ": " << net.dump();
  }
  EXPECT_EQ(readNets, expectedNets) << what << ": " << read["nets"].dump();

  ASSERT_EQ(read["symbols"].size(), elements.size()) << what;
  for (const Element& element : elements) {
    bool found = false;
    for (const nlohmann::json& symbol : read["symbols"]) {
      if (symbol["reference"] != element.reference) continue;
      found = true;
      EXPECT_NEAR(valueOf(symbol["value"]) / element.value, 1, 1e-5)
          << what << ": " << element.reference << " " << symbol["value"];
      EXPECT_EQ(symbol["lib"], element.reference[0] == 'R' ? "Device:R" : "Device:C");
      // The source and the load stand for the circuit around the filter.
      const bool filterPart = element.reference.size() == 2;
      EXPECT_EQ(symbol["inBom"], filterPart) << what << ": " << element.reference;
      EXPECT_EQ(symbol["onBoard"], filterPart) << what << ": " << element.reference;
    }
    EXPECT_TRUE(found) << what << ": no " << element.reference;
  }
}

TEST(KicadSchematic, ReadsBackAsTheNetlistsCircuit) {
  const char* const designs[] = {
      "lowpass 1k",
      "highpass 15k --tolerance 10",
      "bandpass 50 5k",
      "notch 60 --tolerance 5",
      "lowpass 10k --source-ohms 1k --load-ohms 10k --load-farads 20p",
      "highpass 1k --load-farads 10n --series E24",
      "bandpass 50 5k --source-ohms 50 --load-ohms 10k --compensate",
      "notch 50 --source-ohms 600 --load-ohms 47k --load-farads 100p",
  };
  for (const char* design : designs) {
    const CommandRun schematic = runCommand(std::string(design) + " --format kicad");
    ASSERT_EQ(schematic.status, 0) << design << ": " << schematic.err;
    const CommandRun netlist = runCommand(std::string(design) + " --format spice");
    ASSERT_EQ(netlist.status, 0) << design << ": " << netlist.err;
    expectSameCircuit(schematic.out, elementsOf(netlist.out), design);
  }
}

// A notch whose R3 is two of R1 in parallel and whose C3 is two of C1: the bill counts each
// twice on one line; the schematic draws both, the second numbered after the design's last.
TEST(Exports, ParallelPairsAreCountedTwiceAndDrawnAsTwoParts) {
  const std::string_view frequencies[] = {"50"};
  DesignRequest request = requestOf("notch", frequencies, "");
  HostFileSystem files;
  const ReportRecord record = makeReportRecord(request, Analysis{}, files, TOLVANEK_BUILD_DRIVE_C);
  std::vector<BuiltPart> parts = builtPartsOf(record);
  const auto partNamed = [&parts](PartName name) -> BuiltPart& {
    return *std::find_if(parts.begin(), parts.end(),
                         [name](const BuiltPart& p) { return p.name == name; });
  };
  partNamed(PartName::r3).value = partNamed(PartName::r1).value;
  partNamed(PartName::r3).count = 2;
  partNamed(PartName::c3).value = partNamed(PartName::c1).value;
  partNamed(PartName::c3).count = 2;

  std::ostringstream bom;
  writeBomReport(parts, bom);
  EXPECT_EQ(bom.str(),
            "reference,value,quantity,series,tolerance,description\n"
            "R1,3.16k,1,C:\\TOLVANEK\\1RESARY.DAT,1%,\"resistor, 1 %\"\n"
            "R2,3.16k,1,C:\\TOLVANEK\\1RESARY.DAT,1%,\"resistor, 1 %\"\n"
            "R3,3.16k,2,C:\\TOLVANEK\\1RESARY.DAT,1%,\"resistor, 1 %, two in parallel make "
            "1.58k\"\n"
            "C1,1u,1,ladder,10%,\"capacitor, 10 %\"\n"
            "C2,1u,1,ladder,10%,\"capacitor, 10 %\"\n"
            "C3,1u,2,ladder,10%,\"capacitor, 10 %, two in parallel make 2u\"\n");

  std::ostringstream schematic;
  writeKicadSchematic(record.design, parts, schematic);
  std::vector<Element> elements = elementsOf(plainSpiceNetlist(record.design));
  for (Element& element : elements) {
    if (element.reference == "R3") element.value = partNamed(PartName::r1).value;
    if (element.reference == "C3") element.value = partNamed(PartName::c1).value;
  }
  for (const auto& [pair, second] : {std::pair{"R3", "R4"}, {"C3", "C4"}}) {
    Element twin = *std::find_if(elements.begin(), elements.end(),
                                 [pair](const Element& e) { return e.reference == pair; });
    twin.reference = second;
    elements.push_back(twin);
  }
  expectSameCircuit(schematic.str(), elements, "notch 50 with R3 and C3 as pairs");
}

TEST(BillOfMaterials, ValuesAreWrittenAsASchematicWritesThem) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1580, "1.58k"},
      {47, "47"},
      {1e6, "1M"},
      {2.2e-6, "2.2u"},
      {1e-7, "100n"},
      {2e-11, "20p"},
      {8200.001f, "8.2k"},
      {999.9999, "1k"},
      {0.5, "500m"},
      {4.7e-13, "0.47p"},
      {12345678, "12.3457M"},
  };
  for (const auto& c : cases) EXPECT_EQ(partValueText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace tolvanek
