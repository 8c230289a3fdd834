// One design of the design command: the kind, the frequencies and the tolerance asked for, the
// parts the calculation of the screens picks for them, and what those parts achieve.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/network/network.h"
#include "design/component_values.h"
#include "program/design_state.h"
#include "program/file_system.h"
#include "program/filter_kind.h"

namespace tolvanek {

// The tolerances the command accepts: 1, 5 and 10 percent, with or without a "%" ("5%", "5 %").
std::optional<int> toleranceNamed(std::string_view text);

struct DesignRequest {
  FilterKind kind = FilterKind::lowPass;
  double frequency = 0;  // hertz: the cutoff, or the band pass's lower cutoff
  double upper = 0;      // hertz: the band pass's upper cutoff
  int tolerance = 1;     // percent
  Circuit circuit = {};  // the source and the load around the filter
};

// A component as chosen: which part it is, its value as stored (ohms or farads) and the
// results panel's text for it in UTF-8 ("8.200001 KΩ", ".1 uf"). `precise` is the value the
// figures are computed from: the stored single, or a part set's value as read (4.7e-9 for a
// 4n7 capacitor, which a single holds only to 4.69999987e-9).
struct Part {
  PartName name;
  float value;
  std::string panel;
  double precise = value;

  bool isResistor() const { return tolvanek::isResistor(name); }
};

// The part's value as the reports write it: the single's shortest digits ("1e-07"), or a set's
// value as read.
double writtenNumber(const Part& part);

// A figure the parts achieve, as the network names it, with its error in percent of the
// requested frequency when it has one.
struct AchievedFigure {
  const FigureInfo* info;
  long double value;
  long double errorPercent = 0;
};

struct DesignReport {
  DesignRequest request;
  float cutoff = 0;  // the requested frequencies as the design stores them (singles)
  float lowerCutoff = 0;
  float upperCutoff = 0;
  std::string table;        // the drive C: path of the resistor table used
  std::vector<Part> parts;  // in the panel's order: resistors, then capacitors
  // The network's figures in its order: low and high pass the cutoff 1 / (2 pi R1 C1); band
  // pass the loaded edges, centre, peak gain and the sections' own cutoffs; notch the minimum
  // and its depth.
  std::vector<AchievedFigure> achieved;
  // With a circuit: the passband's gain (the band pass has its peak among its figures) and a
  // line for each way the circuit loads the filter heavily.
  std::optional<long double> passbandGainDb;
  std::vector<std::string> warnings;

  // The frequency asked for that a figure should meet (0 for none).
  float requested(Requested which) const;
};

// A design that cannot be made, said in one line: a frequency the checks refuse ("0 Hz: a
// cutoff frequency cannot be 0"), no standard value large enough, or a table fault
// ("error 53: File not found ...").
struct DesignFailure {
  std::string message;
};

// The command's words for a design whose resistor target lies above every standard value.
inline constexpr std::string_view kNoneLargeEnough =
    "no standard resistor is large enough for this design";

// A text the user typed that the command cannot take (a usage error), said in one line.
struct UsageFault {
  std::string message;
};

// Makes the design as the screens do, through the same calculation, and reports on it.
// Throws DesignFailure.
DesignReport makeDesign(const DesignRequest& request, FileSystem& files,
                        const std::filesystem::path& driveC);

// The steps of makeDesign, for a design whose resistors are chosen another way (another
// series, the loading-corrected band pass): the state as the entry screens leave it for the
// request (the checks first; throws DesignFailure), and the report of a state whose parts are all
// chosen, with `table` named as the table used.
DesignState enteredStateOf(const DesignRequest& request);
DesignReport reportOfState(const DesignRequest& request, const DesignState& state,
                           std::string table);
// The same for parts whose values are not all singles: the state's fields hold them as stored,
// `precise` as chosen (its circuit is the request's).
DesignReport reportOfParts(const DesignRequest& request, const DesignState& state,
                           const DesignParts& precise, std::string table);

}  // namespace tolvanek
