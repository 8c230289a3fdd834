// The design with its resistors chosen as the options ask.

#include "command/series_design.h"

#include <sstream>
#include <string>

#include "command/analysis/standard_series.h"
#include "command/number_text.h"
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

}  // namespace

struct StandardValues::OpenTable {
  OpenTable(FileSystem& files, const std::filesystem::path& path)
      : file(files, path, SourceLocation::current()), scan(file) {}
  TableFile file;
  TableScan scan;
};

StandardValues::StandardValues(std::span<const double> series) : series_(series) {}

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
  if (!open_) return series_;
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
  const ResistorTable table = chooseResistorTable(static_cast<float>(request.tolerance));
  const auto tableValues = [&] {
    return StandardValues(files, hostPathOf(driveC, dosPathOf(table)), table);
  };
  if (!analysis.series && !analysis.compensate) {
    // The design of the screens, with their checks and their table failures; the alternatives
    // then read on in the same table as far as they need.
    made.report = makeDesign(request, files, driveC);
    if (analysis.alternatives) made.values = tableValues();
    return made;
  }
  std::string source;
  if (analysis.series) {
    made.values = StandardValues(seriesValues(*analysis.series));
    source = std::string(nameOf(*analysis.series));
  } else {
    // The request's checks come before any table is read.
    enteredStateOf(request);
    made.values = tableValues();
    source = dosPathOf(table);
  }
  DesignState state = enteredStateOf(request);
  const KindCalculation& calculation = calculationOf(request.kind);
  calculation.placeTargets(state);
  for (const ResistorPair& pair : calculation.resistors) {
    state.*pair.result = snapped(made.values, state.*pair.target, source);
  }
  if (analysis.compensate) {
    if (request.circuit.given) {
      made.exact = compensateBandPassIn(state.lowerCutoff, state.upperCutoff, state.capacitor1,
                                        state.capacitor2, request.circuit);
      if (!made.exact) {
        std::ostringstream message;
        message << "no loading-corrected band pass from " << engineering(state.lowerCutoff, "Hz")
                << " to " << engineering(state.upperCutoff, "Hz") << " with C1 "
                << engineering(state.capacitor1, "F") << " and C2 "
                << engineering(state.capacitor2, "F")
                << " in this circuit: no R1 and R2 put both loaded edges on the request";
        throw DesignFailure{message.str()};
      }
    } else {
      made.exact = compensateBandPass(state.lowerCutoff, state.upperCutoff, state.capacitor1,
                                      state.capacitor2);
    }
    if (!made.exact) {
      const double ratio = smallestCompensableRatio(state.capacitor1, state.capacitor2);
      std::ostringstream message;
      message << "no loading-corrected band pass from " << engineering(state.lowerCutoff, "Hz")
              << " to " << engineering(state.upperCutoff, "Hz") << " with C1 "
              << engineering(state.capacitor1, "F") << " and C2 "
              << engineering(state.capacitor2, "F") << ": the upper cutoff must be at least "
              << significantDigits(ratio, 6) << " times the lower, not "
              << significantDigits(state.upperCutoff / static_cast<double>(state.lowerCutoff), 6);
      throw DesignFailure{message.str()};
    }
    state.resistor1 = snapped(made.values, made.exact->r1, source);
    state.resistor2 = snapped(made.values, made.exact->r2, source);
  }
  made.report = reportOfState(request, state, source);
  return made;
}

}  // namespace tolvanek
