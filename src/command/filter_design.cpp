// The design command's design: the checks of the entry screens, the calculation of the screens,
// the panel's texts, and the responses of the parts chosen.

#include "command/filter_design.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "command/number_text.h"
#include "console/code_page_437.h"
#include "console/console.h"
#include "console/printable_text.h"
#include "console/program_end.h"
#include "console/single_precision.h"
#include "design/component_values.h"
#include "design/frequency_checks.h"
#include "design/resistor_tables.h"
#include "result/part_text.h"

namespace tolvanek {
namespace {

std::string utf8OfText(const Text& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) appendUtf8(out, unicodeOf(codeAt(text, i)));
  return out;
}

// The command's own words for a frequency the screens' checks refuse; the screens keep theirs.
void check(double typed, float stored, std::optional<FrequencyFault> fault, float lowerCutoff = 0) {
  if (!fault) return;
  std::string reason;
  switch (*fault) {
    case FrequencyFault::negative:
      reason = "a cutoff frequency cannot be negative";
      break;
    case FrequencyFault::zero:
      reason = typed == 0 ? "a cutoff frequency cannot be 0"
                          : "too small, it is stored as 0 Hz and a cutoff frequency cannot be 0";
      break;
    case FrequencyFault::beyondRange:
      reason =
          "above " + plainDigits(kHighestFrequency) + " Hz, the highest cutoff the design takes";
      break;
    case FrequencyFault::notAboveLower:
      reason = "the upper cutoff must be at least 1 Hz above the lower cutoff, " +
               plainDigits(lowerCutoff) + " Hz";
      break;
  }
  // The stored single when it reads differently from what was typed ("100.5" is 100.5 either
  // way; "112000005" is stored as 112000008).
  std::string text = plainDigits(typed) + " Hz";
  if (std::isfinite(stored) && stored != 0 && plainDigits(stored) != plainDigits(typed)) {
    text += " (stored as " + plainDigits(stored) + " Hz)";
  }
  throw DesignFailure{text + ": " + reason};
}

// The panel's text of a part's value, kept for the values met before: a batch meets the same
// standard values thousands of times, and writing the text of one costs more than choosing it.
// Each value has one place it may be kept in; a value met there replaces the one before.
const std::string& panelTextOf(bool resistor, float value) {
  struct Kept {
    std::uint64_t key = ~std::uint64_t{0};  // no value's
    std::string text;
  };
  // On the heap, made by the first design of a thread: every thread's own storage holds only
  // the pointer.
  thread_local std::unique_ptr<std::array<Kept, 4096>> kept;
  if (!kept) kept = std::make_unique<std::array<Kept, 4096>>();
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const std::uint64_t key = std::uint64_t{bits} << 1 | (resistor ? 1 : 0);
  Kept& slot = (*kept)[(key * 0x9E3779B97F4A7C15ull) >> 52];
  if (slot.key != key) {
    slot.text = utf8OfText(resistor ? resistorPanelText(value) : capacitorPanelText(value));
    slot.key = key;
  }
  return slot.text;
}

Part partOf(PartName name, float value, double precise) {
  return {name, value, panelTextOf(isResistor(name), value), precise};
}

long double errorPercent(long double achieved, float requested) {
  return (achieved - requested) / requested * 100;
}

void calculate(FilterKind kind, DesignState& state, FileSystem& files,
               const std::filesystem::path& driveC) {
  // The table's path only for a message: a design that succeeds never builds it.
  const auto table = [&] {
    return hostPathOf(driveC, dosPathOf(chooseResistorTable(state.tolerance)));
  };
  try {
    if (!calculateParts(kind, state, files, driveC)) {
      throw DesignFailure{std::string(kNoneLargeEnough)};
    }
  } catch (const DamagedTable& damaged) {
    throw DesignFailure{damagedTableLine(chooseResistorTable(state.tolerance), damaged) + " (" +
                        printableText(table().string()) + ")"};
  } catch (const ConsoleError& error) {
    throw DesignFailure{"error " + std::to_string(error.number) + ": " +
                        std::string(errorMessageOf(error.number)) + " (" +
                        printableText(table().string()) + ")"};
  } catch (const std::bad_alloc&) {
    throw DesignFailure{"error 7: " + std::string(errorMessageOf(7))};
  }
}

// The circuit's heavy loading, in words: a load below ten times the filter's output resistance
// in its passband, a source above a tenth of its input resistance.
std::vector<std::string> circuitWarnings(const LoadedFigures& loaded) {
  std::vector<std::string> lines;
  if (loaded.loadOhms < 10 * loaded.outputOhms) {
    lines.push_back("the load, " + engineering(loaded.loadOhms, "Ω") +
                    " in the passband, is below ten times the filter's output resistance there, " +
                    engineering(loaded.outputOhms, "Ω"));
  }
  if (loaded.sourceOhms > loaded.inputOhms / 10) {
    lines.push_back("the source, " + engineering(loaded.sourceOhms, "Ω") +
                    ", is above a tenth of the filter's input resistance in the passband, " +
                    engineering(loaded.inputOhms, "Ω"));
  }
  return lines;
}

void describe(DesignReport& report, const DesignState& state, const DesignParts& precise) {
  DesignParts parts{report.request.kind};
  parts.circuit = report.request.circuit;
  const Network& network = networkOf(report.request.kind);
  // Room for all of them at once, not a growth for each.
  report.parts.reserve(kindInfo(report.request.kind).parts.size());
  report.achieved.reserve(network.figures.size());
  for (const KindPart& part : kindInfo(report.request.kind).parts) {
    const float value = state.*fieldOf(part.storedAs);
    const double exact = precise.*partField(part.name);
    report.parts.push_back(partOf(part.name, value, exact));
    parts.*partField(part.name) = exact;
  }
  std::vector<long double> values(network.figures.size());
  if (parts.circuit.given) {
    const LoadedFigures loaded = loadedFiguresOf(parts);
    std::copy_n(loaded.values.begin(), values.size(), values.begin());
    if (network.passband != Passband::peak) report.passbandGainDb = loaded.passbandGainDb;
    report.warnings = circuitWarnings(loaded);
  } else {
    network.figuresOf(parts, values);
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const FigureInfo& info = network.figures[i];
    AchievedFigure figure{&info, values[i]};
    if (info.requested != Requested::none) {
      figure.errorPercent = errorPercent(values[i], report.requested(info.requested));
    }
    report.achieved.push_back(figure);
  }
}

}  // namespace

// The design state as the entry screens leave it for this request; the checks first.
DesignState enteredStateOf(const DesignRequest& request) {
  DesignState state;
  state.tolerance = static_cast<float>(request.tolerance);
  if (kindInfo(request.kind).frequencies == 2) {
    state.lowerCutoff = toSingle(request.frequency);
    check(request.frequency, state.lowerCutoff, lowerCutoffFault(state.lowerCutoff));
    state.upperCutoff = toSingle(request.upper);
    check(request.upper, state.upperCutoff, upperCutoffFault(state.lowerCutoff, state.upperCutoff),
          state.lowerCutoff);
  } else {
    state.cutoff = toSingle(request.frequency);
    check(request.frequency, state.cutoff, cutoffFault(state.cutoff));
  }
  return state;
}

std::optional<int> toleranceNamed(std::string_view text) {
  // "5%" and "5 %" as well as "5".
  if (text.ends_with('%')) {
    text.remove_suffix(1);
    if (text.ends_with(' ')) text.remove_suffix(1);
  }
  if (text == "1") return 1;
  if (text == "5") return 5;
  if (text == "10") return 10;
  return std::nullopt;
}

DesignReport makeDesign(const DesignRequest& request, FileSystem& files,
                        const std::filesystem::path& driveC) {
  DesignState state = enteredStateOf(request);
  calculate(request.kind, state, files, driveC);
  return reportOfState(request, state, utf8OfText(dosPathOf(chooseResistorTable(state.tolerance))));
}

DesignReport reportOfState(const DesignRequest& request, const DesignState& state,
                           std::string table) {
  DesignParts parts{request.kind};
  for (const KindPart& part : kindInfo(request.kind).parts) {
    parts.*partField(part.name) = state.*fieldOf(part.storedAs);
  }
  return reportOfParts(request, state, parts, std::move(table));
}

DesignReport reportOfParts(const DesignRequest& request, const DesignState& state,
                           const DesignParts& precise, std::string table) {
  DesignReport report;
  report.request = request;
  report.cutoff = state.cutoff;
  report.lowerCutoff = state.lowerCutoff;
  report.upperCutoff = state.upperCutoff;
  report.table = std::move(table);
  describe(report, state, precise);
  return report;
}

double writtenNumber(const Part& part) {
  return part.precise == static_cast<double>(part.value) ? asWritten(part.value) : part.precise;
}

float DesignReport::requested(Requested which) const {
  switch (which) {
    case Requested::cutoff:
      return cutoff;
    case Requested::lower:
      return lowerCutoff;
    case Requested::upper:
      return upperCutoff;
    case Requested::none:
      break;
  }
  return 0;
}

}  // namespace tolvanek
