// What the low pass and the high pass share: one RC section whose figure is its cutoff,
// 1 / (2 pi R1 C1), where the gain is 3.01 dB below the passband's 0 dB.
#pragma once

#include "command/network/network.h"

namespace tolvanek::rc_section {

inline constexpr FigureInfo kFigures[] = {
    {"cutoff_hz", "cutoff", FigureForm::hertz, Requested::cutoff, "error_percent"}};
inline constexpr PartName kSpreadParts[] = {PartName::r1, PartName::c1};
inline constexpr std::size_t kSpreadFigures[] = {0};
inline constexpr PlotMarkInfo kMarks[] = {{0, "cutoff"}};
inline constexpr ResistorRole kResistorRoles[] = {{PartName::r1, PartName::c1, Requested::cutoff}};

void figuresOf(const DesignParts& parts, std::span<long double> values);
void spreadFiguresOf(const DesignParts& parts, std::span<double> values);
double passbandGainDb(const DesignParts& parts);
// A fine decade sweep an octave each side of the cutoff, measured where the gain crosses -3 dB.
SpiceAnalysis spiceAnalysis(std::span<const long double> figures);

// w R1 C1 in double, the product the plot's curves are drawn from.
double omegaRc(const DesignParts& parts, long double hertz);

}  // namespace tolvanek::rc_section
