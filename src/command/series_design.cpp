// The design with its resistors chosen as the options ask.

#include "command/series_design.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "command/analysis/standard_series.h"
#include "command/number_text.h"
#include "command/part_set_design.h"
#include "console/console.h"
#include "console/printable_text.h"
#include "console/program_end.h"
#include "console/single_precision.h"
#include "design/component_values.h"

namespace tolvanek {
namespace {

[[noreturn]] void tableFailure(const ConsoleError& error, const std::filesystem::path& table) {
  throw DesignFailure{"error " + std::to_string(error.number) + ": " +
                      std::string(errorMessageOf(error.number)) + " (" +
                      printableText(table.string()) + ")"};
}

float snapped(StandardValues& standard, long double target, std::string_view source) {
  const std::span<const double> values = standard.upTo(toSingle(target));
  const std::optional<float> value = nearestInSeries(values, toSingle(target));
  if (!value) {
    throw DesignFailure{values.empty() || target >= values.back()
                            ? std::string(kNoneLargeEnough)
                            : "no value of " + std::string(source) + " is as small as " +
                                  engineering(target, "Ω")};
  }
  return *value;
}

// The set's value nearest `target` by the tables' rule (compared as singles, the lower on a
// tie), as read; the set's largest value serves a target equal to it.
double snappedInSet(StandardValues& standard, long double target, const PartSet& set) {
  const std::span<const double> values = standard.upTo(HUGE_VAL);
  const float single = toSingle(target);
  const auto above = std::find_if(values.begin(), values.end(),
                                  [&](double v) { return static_cast<float>(v) > single; });
  if (above != values.begin() && above == values.end() &&
      static_cast<float>(values.back()) == single) {
    return values.back();
  }
  if (above == values.begin() || above == values.end()) {
    throw DesignFailure{"no value of " + printableText(set.name(false)) + " from " +
                        engineering(set.low, "Ω") + " to " + engineering(set.high, "Ω") +
                        " is as " + (above == values.end() ? "large" : "small") + " as " +
                        engineering(target, "Ω")};
  }
  const double upper = *above, lower = *(above - 1);
  return static_cast<float>(upper) - single < single - static_cast<float>(lower) ? upper : lower;
}

// The part whose resistor the state keeps in `field`.
PartName resistorStoredIn(float DesignState::*field) {
  for (const PartName name : {PartName::r1, PartName::r2, PartName::r3}) {
    if (fieldOf(name) == field) return name;
  }
  return PartName::r1;
}

}  // namespace

struct StandardValues::OpenTable {
  OpenTable(FileSystem& files, const std::filesystem::path& path)
      : file(files, path, SourceLocation::current()), scan(file) {}
  TableFile file;
  TableScan scan;
};

StandardValues::StandardValues(std::span<const double> series) : series_(series) {}

StandardValues StandardValues::holding(std::vector<double> values) {
  StandardValues held;
  held.values_ = std::move(values);
  held.ended_ = true;
  return held;
}

StandardValues::StandardValues(FileSystem& files, const std::filesystem::path& path,
                               ResistorTable table)
    : path_(path), table_(table) {
  try {
    open_ = std::make_unique<OpenTable>(files, path);
  } catch (const ConsoleError& error) {
    tableFailure(error, path_);
  }
}

StandardValues::~StandardValues() = default;
StandardValues::StandardValues(StandardValues&&) noexcept = default;
StandardValues& StandardValues::operator=(StandardValues&&) noexcept = default;

std::span<const double> StandardValues::upTo(double bound) {
  if (!open_) return ended_ ? std::span<const double>(values_) : series_;
  try {
    while (!ended_ && (values_.empty() ||
                       !(values_.back() > bound && toSingle(values_.back()) > toSingle(bound)))) {
      const std::optional<double> value = open_->scan.next();
      if (value) {
        values_.push_back(*value);
      } else {
        ended_ = true;
      }
    }
  } catch (const ConsoleError& error) {
    tableFailure(error, path_);
  } catch (const DamagedTable& damaged) {
    throw DesignFailure{damagedTableLine(table_, damaged) + " (" + path_.string() + ")"};
  }
  return values_;
}

ChosenDesign designWithChosenParts(const DesignRequest& request, const Analysis& analysis,
                                   FileSystem& files, const std::filesystem::path& driveC) {
  ChosenDesign made;
  const PartSets& sets = analysis.sets;
  const ResistorTable table = chooseResistorTable(static_cast<float>(request.tolerance));
  const auto tableValues = [&] {
    return StandardValues(files, hostPathOf(driveC, dosPathOf(table)), table);
  };
  if (!sets.changesDesign() && !analysis.compensate) {
    // The design of the screens, with their checks and their table failures; the alternatives
    // then read on in the same table as far as they need.
    made.report = makeDesign(request, files, driveC);
    if (analysis.alternatives) made.values = tableValues();
    return made;
  }
  const bool resistorSet = sets.resistors.source != PartSet::Source::builtIn;
  std::string source;
  if (resistorSet) {
    made.values = StandardValues::holding(sets.resistors.values);
    source = sets.resistors.name(false);
  } else {
    // The request's checks come before any table is read.
    enteredStateOf(request);
    made.values = tableValues();
    source = dosPathOf(table);
  }
  // A resistor snapped to the set or the table: a set's value as read, a table's as the screens
  // store it.
  const auto snap = [&](long double target) {
    const double value = resistorSet ? snappedInSet(made.values, target, sets.resistors)
                                     : snapped(made.values, target, source);
    return resistorSet ? value : static_cast<double>(toSingle(value));
  };
  DesignState state = enteredStateOf(request);
  const KindCalculation& calculation = calculationOf(request.kind);
  calculation.placeTargets(state);
  // The parts by the names the state stores them under (the notch's R1 and C1 stand for R2 and
  // C2 too), as chosen.
  // The resistors aim at the screens' targets with the ladder's capacitors, at the exact values
  // with a set's; the loading-corrected band pass aims at its own instead.
  DesignParts chosen{request.kind};
  const bool ladder = sets.capacitors.source == PartSet::Source::builtIn;
  const DesignParts exact =
      ladder ? DesignParts{request.kind} : capacitorsFromSet(request.kind, state, sets);
  for (const PartName c : {PartName::c1, PartName::c2, PartName::c3})
    chosen.*partField(c) = ladder ? state.*fieldOf(c) : exact.*partField(c);
  if (!analysis.compensate) {
    for (const ResistorPair& pair : calculation.resistors) {
      const PartName name = resistorStoredIn(pair.result);
      chosen.*partField(name) = snap(ladder ? state.*pair.target : exact.*partField(name));
    }
  }
  if (analysis.compensate) {
    const double c1 = chosen.c1, c2 = chosen.c2;
    if (request.circuit.given) {
      made.exact =
          compensateBandPassIn(state.lowerCutoff, state.upperCutoff, c1, c2, request.circuit);
      if (!made.exact) {
        std::ostringstream message;
        message << "no loading-corrected band pass from " << engineering(state.lowerCutoff, "Hz")
                << " to " << engineering(state.upperCutoff, "Hz") << " with C1 "
                << engineering(c1, "F") << " and C2 " << engineering(c2, "F")
                << " in this circuit: no R1 and R2 put both loaded edges on the request";
        throw DesignFailure{message.str()};
      }
    } else {
      made.exact = compensateBandPass(state.lowerCutoff, state.upperCutoff, c1, c2);
    }
    if (!made.exact) {
      const double ratio = smallestCompensableRatio(c1, c2);
      std::ostringstream message;
      message << "no loading-corrected band pass from " << engineering(state.lowerCutoff, "Hz")
              << " to " << engineering(state.upperCutoff, "Hz") << " with C1 "
              << engineering(c1, "F") << " and C2 " << engineering(c2, "F")
              << ": the upper cutoff must be at least " << significantDigits(ratio, 6)
              << " times the lower, not "
              << significantDigits(state.upperCutoff / static_cast<double>(state.lowerCutoff), 6);
      throw DesignFailure{message.str()};
    }
    chosen.r1 = snap(made.exact->r1);
    chosen.r2 = snap(made.exact->r2);
  }
  // The state stores each part as a single, the report computes with the parts as chosen.
  for (const PartName name : kPartNames) state.*fieldOf(name) = toSingle(chosen.*partField(name));
  DesignParts precise{request.kind};
  for (const KindPart& part : kindInfo(request.kind).parts) {
    precise.*partField(part.name) = chosen.*partField(part.storedAs);
  }
  made.report = reportOfParts(request, state, precise, source);
  return made;
}

}  // namespace tolvanek
