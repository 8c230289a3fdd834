// What the low pass and the high pass share: one RC section whose figure is its cutoff,
// 1 / (2 pi R1 C1), where the gain is 3.01 dB below the passband's 0 dB.
#pragma once

#include "command/network/network.h"

namespace tolvanek::rc_section {

inline constexpr FigureInfo kFigures[] = {
    {"cutoff_hz", "cutoff", FigureForm::hertz, Requested::cutoff, "error_percent"}};
inline constexpr LoadedMeasure kLoadedMeasures[] = {LoadedMeasure::halfPower};
inline constexpr PartName kSpreadParts[] = {PartName::r1, PartName::c1};
inline constexpr std::size_t kSpreadFigures[] = {0};
inline constexpr PlotMarkInfo kMarks[] = {{0, "cutoff"}};
inline constexpr ResistorRole kResistorRoles[] = {{PartName::r1, PartName::c1, Requested::cutoff}};
// The low pass rises to its passband gain; the high pass jumps and falls back to 0, and its
// time is that fall's, which for one section is the same ln 9 R1 C1.
inline constexpr ExtraFigureInfo kRisingFigures[] = {
    {"cutoff_phase_deg", "cutoff phase", ExtraMeasure::phaseAt, 0},
    {"rise_time_s", "rise time 10-90 %", ExtraMeasure::riseTime, 0}};
inline constexpr ExtraFigureInfo kFallingFigures[] = {
    {"cutoff_phase_deg", "cutoff phase", ExtraMeasure::phaseAt, 0},
    {"rise_time_s", "fall time 90-10 %", ExtraMeasure::fallTime, 0}};

void figuresOf(const DesignParts& parts, std::span<long double> values);
void spreadFiguresOf(const DesignParts& parts, std::span<double> values);
double passbandGainDb(const DesignParts& parts);
// A fine decade sweep an octave each side of the cutoff, measured where the gain crosses 3.01 dB
// below the passband.
SpiceAnalysis spiceAnalysis(std::span<const long double> figures, long double passbandDb, bool);

// w R1 C1 in double, the product the plot's curves are drawn from.
double omegaRc(const DesignParts& parts, long double hertz);

// The record of a section from what tells the low pass and the high pass apart.
constexpr Network network(FilterKind kind, Passband passband,
                          Complex (*gain)(const DesignParts&, long double),
                          TwoPort (*twoPort)(const DesignParts&, long double),
                          std::span<const SpiceElement> elements,
                          std::span<const ExtraFigureInfo> extraFigures) {
  return {.kind = kind,
          .gain = gain,
          .twoPort = twoPort,
          .figures = kFigures,
          .figuresOf = figuresOf,
          .passband = passband,
          .loadedMeasures = kLoadedMeasures,
          .spreadParts = kSpreadParts,
          .spreadFigures = kSpreadFigures,
          .spreadFiguresOf = spreadFiguresOf,
          .passbandGainDb = passbandGainDb,
          .halfPowerLabel = "-3 dB",
          .marks = kMarks,
          .summary = "cutoff",
          .resistorRoles = kResistorRoles,
          .parallelPair = std::nullopt,
          .spiceElements = elements,
          .spiceAnalysis = spiceAnalysis,
          .extraFigures = extraFigures};
}

}  // namespace tolvanek::rc_section
