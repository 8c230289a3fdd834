// The design as a KiCad 6 schematic: the parts standing in a row on a 1.27 mm grid, each pin on
// a short wire that ends in the label of its net, and the two symbols they use drawn here.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command/built_parts.h"
#include "command/report_writers.h"

namespace tolvanek {
namespace {

// Positions in hundredths of a millimetre, so that every one lies exactly on the grid.
using Length = long;
constexpr Length kGrid = 127;              // 1.27 mm
constexpr Length kPinReach = 3 * kGrid;    // a pin's end from the symbol's centre
constexpr Length kStub = 2 * kGrid;        // the wire from a pin to its label
constexpr Length kPitch = 10 * kGrid;      // between two parts of a row
constexpr Length kLeft = 30 * kGrid;       // the first part's centre
constexpr Length kRow = 70 * kGrid;        // the row's centre line
constexpr Length kNoteAbove = 20 * kGrid;  // the design's note, above the row

std::string millimetres(Length hundredths) {
  char text[32];
  const long whole = hundredths / 100, part = std::labs(hundredths % 100);
  const char* sign = hundredths < 0 && whole == 0 ? "-" : "";
  if (part == 0) {
    std::snprintf(text, sizeof text, "%s%ld", sign, whole);
  } else if (part % 10 == 0) {
    std::snprintf(text, sizeof text, "%s%ld.%ld", sign, whole, part / 10);
  } else {
    std::snprintf(text, sizeof text, "%s%ld.%02ld", sign, whole, part);
  }
  return text;
}

// A string as the file quotes it.
std::string fileString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + '"';
}

// The file's identifiers, the same for the same design, different for another: a hash of the
// design's title and parts and a count, written as random (version 4) UUIDs.
class Identifiers {
 public:
  explicit Identifiers(std::string_view design) {
    for (const char c : design) {
      seed_ ^= static_cast<unsigned char>(c);
      seed_ *= 0x100000001b3ULL;
    }
  }

  std::string next() {
    const std::uint64_t high = mix(seed_ + 2 * count_), low = mix(seed_ + 2 * count_ + 1);
    ++count_;
    char text[40];
    std::snprintf(text, sizeof text, "%08llx-%04llx-4%03llx-%04llx-%012llx",
                  static_cast<unsigned long long>(high >> 32),
                  static_cast<unsigned long long>((high >> 16) & 0xffff),
                  static_cast<unsigned long long>(high & 0xfff),
                  static_cast<unsigned long long>(0x8000 | ((low >> 48) & 0x3fff)),
                  static_cast<unsigned long long>(low & 0xffffffffffffULL));
    return text;
  }

 private:
  // A 64-bit finaliser that spreads every bit of its input over the output.
  static std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
  }

  std::uint64_t seed_ = 0xcbf29ce484222325ULL;
  std::uint64_t count_ = 0;
};

constexpr std::string_view kFont = "(effects (font (size 1.27 1.27))";

// The two symbols, a resistor and a capacitor, each with pin 1 on top and pin 2 below.
void writeLibrarySymbols(std::ostream& out) {
  const auto header = [&out](std::string_view name, std::string_view letter) {
    out << "    (symbol " << fileString(std::string("Device:") + std::string(name))
        << " (pin_numbers hide) (pin_names (offset 0) hide) (in_bom yes) (on_board yes)\n"
        << "      (property \"Reference\" " << fileString(letter) << " (id 0) (at 2.54 1.27 0)\n"
        << "        " << kFont << " (justify left))\n      )\n"
        << "      (property \"Value\" " << fileString(name) << " (id 1) (at 2.54 -1.27 0)\n"
        << "        " << kFont << " (justify left))\n      )\n"
        << "      (property \"Footprint\" \"\" (id 2) (at 0 0 0)\n"
        << "        " << kFont << " hide)\n      )\n"
        << "      (property \"Datasheet\" \"~\" (id 3) (at 0 0 0)\n"
        << "        " << kFont << " hide)\n      )\n";
  };
  const auto pins = [&out](std::string_view name, std::string_view length) {
    out << "      (symbol " << fileString(std::string(name) + "_1_1") << "\n";
    for (const auto& [number, at] : {std::pair{"1", "0 3.81 270"}, {"2", "0 -3.81 90"}}) {
      out << "        (pin passive line (at " << at << ") (length " << length << ")\n"
          << "          (name \"~\" " << kFont << "))\n"
          << "          (number " << fileString(number) << " " << kFont << "))\n"
          << "        )\n";
    }
    out << "      )\n    )\n";
  };
  constexpr std::string_view kStroke = "(stroke (width 0.254) (type default) (color 0 0 0 0))";
  header("C", "C");
  out << "      (symbol \"C_0_1\"\n";
  for (const char* y : {"0.762", "-0.762"}) {
    out << "        (polyline\n          (pts (xy -2.032 " << y << ") (xy 2.032 " << y << "))\n"
        << "          (stroke (width 0.508) (type default) (color 0 0 0 0))\n"
        << "          (fill (type none))\n        )\n";
  }
  out << "      )\n";
  pins("C", "3.048");
  header("R", "R");
  out << "      (symbol \"R_0_1\"\n"
      << "        (rectangle (start -1.016 -2.54) (end 1.016 2.54)\n"
      << "          " << kStroke << "\n"
      << "          (fill (type none))\n        )\n      )\n";
  pins("R", "1.27");
}

// A symbol to place: its reference and value, the nets of its pins, whether it is bought.
struct Placed {
  std::string reference;
  bool resistor;
  std::string value;
  std::string top, bottom;  // the nets of pins 1 and 2
  bool bought = true;
};

// The label of a netlist node: In, Out and GND for in, out and 0, Source for the node behind a
// source resistance, any other node its own name capitalised ("mid": Mid).
std::string netOf(std::string_view node) {
  if (node == "in") return "In";
  if (node == "out") return "Out";
  if (node == "0") return "GND";
  std::string name(node);
  if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 32);
  return name;
}

// What the schematic holds, in the order drawn: the source's resistance, the filter's parts in
// the netlist's order (a parallel pair as two symbols side by side, the second numbered after
// the design's last part of its letter), then the load.
std::vector<Placed> placedParts(const DesignReport& report, std::span<const BuiltPart> built) {
  int lastResistor = 0, lastCapacitor = 0;
  for (const BuiltPart& part : built) {
    const int number = textOf(part.name)[1] - '0';
    int& last = part.isResistor() ? lastResistor : lastCapacitor;
    last = std::max(last, number);
  }
  std::vector<Placed> placed;
  const Circuit& circuit = report.request.circuit;
  if (circuit.sourceOhms > 0) {
    placed.push_back({"RS1", true, partValueText(static_cast<double>(circuit.sourceOhms)), "Source",
                      "In", false});
  }
  for (const SpiceElement& element : networkOf(report.request.kind).spiceElements) {
    const auto part = std::find_if(built.begin(), built.end(),
                                   [&](const BuiltPart& p) { return p.name == element.part; });
    if (part == built.end()) continue;
    for (int i = 0; i < part->count; ++i) {
      int& last = part->isResistor() ? lastResistor : lastCapacitor;
      const std::string reference =
          i == 0 ? std::string(textOf(part->name))
                 : std::string(1, textOf(part->name)[0]) + std::to_string(++last);
      placed.push_back({reference, part->isResistor(), partValueText(part->value),
                        netOf(element.from), netOf(element.to)});
    }
  }
  if (circuit.loadOhms) {
    placed.push_back(
        {"RL1", true, partValueText(static_cast<double>(*circuit.loadOhms)), "Out", "GND", false});
  }
  if (circuit.loadFarads > 0) {
    placed.push_back({"CL1", false, partValueText(static_cast<double>(circuit.loadFarads)), "Out",
                      "GND", false});
  }
  return placed;
}

std::string at(Length x, Length y, int angle) {
  return "(at " + millimetres(x) + " " + millimetres(y) + " " + std::to_string(angle) + ")";
}

void writeSymbol(const Placed& part, Length x, const std::string& uuid, Identifiers& ids,
                 std::ostream& out) {
  const std::string bought = part.bought ? "yes" : "no";
  out << "  (symbol (lib_id " << fileString(part.resistor ? "Device:R" : "Device:C") << ") "
      << at(x, kRow, 0) << " (unit 1)\n"
      << "    (in_bom " << bought << ") (on_board " << bought << ")\n"
      << "    (uuid " << uuid << ")\n"
      << "    (property \"Reference\" " << fileString(part.reference) << " (id 0) "
      << at(x + 2 * kGrid, kRow - kGrid, 0) << "\n"
      << "      " << kFont << " (justify left))\n    )\n"
      << "    (property \"Value\" " << fileString(part.value) << " (id 1) "
      << at(x + 2 * kGrid, kRow + kGrid, 0) << "\n"
      << "      " << kFont << " (justify left))\n    )\n"
      << "    (property \"Footprint\" \"\" (id 2) " << at(x, kRow, 0) << "\n"
      << "      " << kFont << " hide)\n    )\n"
      << "    (property \"Datasheet\" \"~\" (id 3) " << at(x, kRow, 0) << "\n"
      << "      " << kFont << " hide)\n    )\n"
      << "    (pin \"1\" (uuid " << ids.next() << "))\n"
      << "    (pin \"2\" (uuid " << ids.next() << "))\n"
      << "  )\n\n";
}

// A pin's wire and the label at its end, reading away from the part.
void writeNetLabel(std::string_view net, Length x, bool top, Identifiers& ids, std::ostream& out) {
  const Length pin = top ? kRow - kPinReach : kRow + kPinReach;
  const Length end = top ? pin - kStub : pin + kStub;
  out << "  (wire (pts (xy " << millimetres(x) << " " << millimetres(pin) << ") (xy "
      << millimetres(x) << " " << millimetres(end) << "))\n"
      << "    (stroke (width 0) (type default) (color 0 0 0 0))\n"
      << "    (uuid " << ids.next() << ")\n  )\n"
      << "  (label " << fileString(net) << " " << at(x, end, top ? 90 : 270) << "\n"
      << "    " << kFont << " (justify " << (top ? "left" : "right") << " bottom))\n"
      << "    (uuid " << ids.next() << ")\n  )\n\n";
}

}  // namespace

void writeKicadSchematic(const DesignReport& report, std::span<const BuiltPart> built,
                         std::ostream& out) {
  const std::vector<Placed> placed = placedParts(report, built);
  const std::string title = std::string(kindInfo(report.request.kind).title) + ", " +
                            requestedText(report) + ", " +
                            std::to_string(report.request.tolerance) + " % resistors";
  std::string design = title + "\n";
  for (const Placed& part : placed) {
    design += part.reference + " " + part.top + " " + part.bottom + " " + part.value + "\n";
  }
  Identifiers ids(design);

  std::string note = title;
  for (const bool resistors : {true, false}) {
    const auto part = std::find_if(built.begin(), built.end(), [resistors](const BuiltPart& p) {
      return p.isResistor() == resistors;
    });
    if (part != built.end())
      note += (resistors ? "\nResistors: " : "; capacitors: ") + part->series;
  }
  if (report.request.circuit.given) {
    note += "\nCircuit: " + circuitText(report.request.circuit);
    std::string load;
    for (const Placed& part : placed) {
      if (part.bought) continue;
      if (part.top == "Source") {
        note += "\n" + part.reference + ": the source's resistance, not a part of the filter";
      } else {
        load += (load.empty() ? "" : ", ") + part.reference;
      }
    }
    if (!load.empty()) note += "\n" + load + ": the load, not parts of the filter";
  }

  out << "(kicad_sch (version 20211123) (generator tolvanek)\n\n"
      << "  (uuid " << ids.next() << ")\n\n"
      << "  (paper \"A4\")\n\n"
      << "  (title_block\n"
      << "    (title " << fileString(title) << ")\n"
      << "    (comment 1 " << fileString("Made by tolvanek design") << ")\n"
      << "  )\n\n"
      << "  (lib_symbols\n";
  writeLibrarySymbols(out);
  out << "  )\n\n";

  out << "  (text " << fileString(note) << " " << at(kLeft, kRow - kNoteAbove, 0) << "\n"
      << "    " << kFont << " (justify left bottom))\n"
      << "    (uuid " << ids.next() << ")\n  )\n\n";

  std::vector<std::string> symbolIds;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const Length x = kLeft + static_cast<Length>(i) * kPitch;
    writeNetLabel(placed[i].top, x, true, ids, out);
    writeNetLabel(placed[i].bottom, x, false, ids, out);
    symbolIds.push_back(ids.next());
    writeSymbol(placed[i], x, symbolIds.back(), ids, out);
  }

  out << "  (sheet_instances\n    (path \"/\" (page \"1\"))\n  )\n\n"
      << "  (symbol_instances\n";
  for (std::size_t i = 0; i < placed.size(); ++i) {
    out << "    (path " << fileString("/" + symbolIds[i]) << "\n"
        << "      (reference " << fileString(placed[i].reference) << ") (unit 1) (value "
        << fileString(placed[i].value) << ") (footprint \"\")\n    )\n";
  }
  out << "  )\n)\n";
}

}  // namespace tolvanek
