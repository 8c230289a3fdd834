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
extern constinit const Network kHighPassNetwork = rc_section::network(
    FilterKind::highPass, Passband::high, gain, twoPort, kElements, rc_section::kFallingFigures);

}  // namespace tolvanek
