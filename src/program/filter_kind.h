// The filter kinds and everything that tells one from another by name: the menu value that
// picks it, the command's name for it and the spellings it accepts, the lines each screen
// writes for it, the titles of the reports, and the parts it has. Every room reads this table;
// a kind's network, calculation and drawing live in their own rooms, found by the kind.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tolvanek {

enum class FilterKind { lowPass, highPass, bandPass, notch };

inline constexpr std::array<FilterKind, 4> kFilterKinds = {
    FilterKind::lowPass, FilterKind::highPass, FilterKind::bandPass, FilterKind::notch};

// The components a design may have. A kind's parts are a list of these; a value is stored for
// each in a record with one field per part, never found by its name.
enum class PartName { r1, r2, r3, c1, c2, c3 };

inline constexpr std::array<PartName, 6> kPartNames = {PartName::r1, PartName::r2, PartName::r3,
                                                       PartName::c1, PartName::c2, PartName::c3};

// "R1" ... "C3", as the panel, the reports and the netlist write them.
constexpr std::string_view textOf(PartName part) {
  constexpr std::array<std::string_view, 6> kTexts = {"R1", "R2", "R3", "C1", "C2", "C3"};
  return kTexts[static_cast<std::size_t>(part)];
}

constexpr bool isResistor(PartName part) {
  return part == PartName::r1 || part == PartName::r2 || part == PartName::r3;
}

// A part of a kind as the panel lists it, and the part whose value the design stores for it:
// the twin T's R2 and C2 are R1 and C1 again.
struct KindPart {
  PartName name;
  PartName storedAs;
};

// A line of a screen: `before` blanks, the text, `after` blanks.
struct ScreenLine {
  int before;
  std::string_view text;
  int after;
};

struct FilterKindInfo {
  FilterKind kind;
  int menuValue;                    // the MAIN MENU's selection
  ScreenLine menuLine;              // "(1) Low Pass Filter."
  ScreenLine entryHeadline;         // "LOWPASS FILTER" over the entry screen
  ScreenLine panelTitle;            // "ZEMO - PASSIVE LOW PASS RC FILTER" over the result screen
  std::string_view panelName;       // "low pass": the heading of the design left in the shell
  std::string_view command;         // "lowpass": the design command's name, the reports' "kind"
  std::string_view title;           // "Low pass": the text report's and the plot's title
  int frequencies;                  // 1: a cutoff; 2: a lower and an upper cutoff
  std::span<const KindPart> parts;  // in the panel's order: resistors, then capacitors
};

namespace kind_parts {
inline constexpr KindPart kSingleSection[] = {{PartName::r1, PartName::r1},
                                              {PartName::c1, PartName::c1}};
inline constexpr KindPart kBandPass[] = {{PartName::r1, PartName::r1},
                                         {PartName::r2, PartName::r2},
                                         {PartName::c1, PartName::c1},
                                         {PartName::c2, PartName::c2}};
inline constexpr KindPart kTwinT[] = {{PartName::r1, PartName::r1}, {PartName::r2, PartName::r1},
                                      {PartName::r3, PartName::r3}, {PartName::c1, PartName::c1},
                                      {PartName::c2, PartName::c1}, {PartName::c3, PartName::c3}};
}  // namespace kind_parts

// clang-format off
inline constexpr std::array<FilterKindInfo, 4> kFilterKindTable = {{
    {FilterKind::lowPass, 1, {10, "(1) Low Pass Filter.", 10}, {17, "LOWPASS FILTER", 17},
     {24, "ZEMO - PASSIVE LOW PASS RC FILTER", 23}, "low pass", "lowpass", "Low pass", 1,
     kind_parts::kSingleSection},
    {FilterKind::highPass, 2, {10, "(2) High Pass Filter.", 9}, {17, "HIGHPASS FILTER", 16},
     {24, "ZEMO - PASSIVE HIGH PASS RC FILTER", 22}, "high pass", "highpass", "High pass", 1,
     kind_parts::kSingleSection},
    {FilterKind::bandPass, 3, {10, "(3) Band Pass Filter.", 9}, {17, "BANDPASS FILTER", 16},
     {24, "ZEMO - PASSIVE BAND PASS RC FILTER", 22}, "band pass", "bandpass", "Band pass", 2,
     kind_parts::kBandPass},
    {FilterKind::notch, 4, {10, "(4) Notch Filter.", 13}, {18, "NOTCH FILTER", 18},
     {25, "ZEMO - PASSIVE NOTCH RC FILTER", 25}, "notch", "notch", "Notch", 1,
     kind_parts::kTwinT},
}};
// clang-format on

static_assert(
    [] {
      for (std::size_t i = 0; i < kFilterKindTable.size(); ++i) {
        if (kFilterKindTable[i].kind != kFilterKinds[i]) return false;
      }
      return true;
    }(),
    "the table is indexed by the kind");

constexpr const FilterKindInfo& kindInfo(FilterKind kind) {
  return kFilterKindTable[static_cast<std::size_t>(kind)];
}

constexpr std::string_view nameOf(FilterKind kind) {
  return kindInfo(kind).command;
}

// The kind a MAIN MENU value selects; none for any other value (5 ends the program).
constexpr std::optional<FilterKind> kindOfMenuValue(double menuValue) {
  for (const FilterKindInfo& info : kFilterKindTable) {
    if (menuValue == info.menuValue) return info.kind;
  }
  return std::nullopt;
}

// The command's name in any case and with a hyphen before "pass" ("LowPass", "low-pass").
inline std::optional<FilterKind> filterKindNamed(std::string_view name) {
  std::string lowered(name);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // "low-pass": the hyphen between the two words of a name.
  if (lowered.size() > 4 && lowered.ends_with("-pass")) lowered.erase(lowered.size() - 5, 1);
  for (const FilterKindInfo& info : kFilterKindTable) {
    if (lowered == info.command) return info.kind;
  }
  return std::nullopt;
}

// "lowpass, highpass, bandpass or notch": the names to choose from, for a message.
inline std::string kindNameChoices() {
  std::string text;
  for (std::size_t i = 0; i < kFilterKindTable.size(); ++i) {
    if (i > 0) text += i + 1 < kFilterKindTable.size() ? ", " : " or ";
    text += kFilterKindTable[i].command;
  }
  return text;
}

}  // namespace tolvanek
