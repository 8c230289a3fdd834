// The high pass: C1 from input to output, R1 from output to ground.
// H(s) = s R1 C1 / (1 + s R1 C1).

#include "command/network/rc_section.h"

namespace tolvanek {
namespace {

Complex gain(const DesignParts& parts, long double hertz) {
  return 1.0L - 1.0L / Complex(1, rc_section::omegaRc(parts, hertz));
}

TwoPort twoPort(const DesignParts& parts, long double hertz) {
  return cascade(seriesImpedance(1.0L / Complex(0, kTwoPiLong * hertz * parts.c1)),
                 shuntAdmittance(1.0L / parts.r1));
}

constexpr SpiceElement kElements[] = {{PartName::r1, "out", "0"}, {PartName::c1, "in", "out"}};

}  // namespace

// Found by networkOf (network.cpp).
extern const Network kHighPassNetwork = {FilterKind::highPass,
                                         gain,
                                         twoPort,
                                         rc_section::kFigures,
                                         rc_section::figuresOf,
                                         rc_section::kSpreadParts,
                                         rc_section::kSpreadFigures,
                                         rc_section::spreadFiguresOf,
                                         rc_section::passbandGainDb,
                                         "-3 dB",
                                         rc_section::kMarks,
                                         "cutoff",
                                         rc_section::kResistorRoles,
                                         std::nullopt,
                                         kElements,
                                         rc_section::spiceAnalysis};

}  // namespace tolvanek
