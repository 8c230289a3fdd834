// The low pass: R1 from input to output, C1 from output to ground.
// H(s) = 1 / (1 + s R1 C1).

#include "command/network/rc_section.h"

namespace tolvanek {
namespace {

Complex gain(const DesignParts& parts, long double hertz) {
  return 1.0L / Complex(1, rc_section::omegaRc(parts, hertz));
}

TwoPort twoPort(const DesignParts& parts, long double hertz) {
  return cascade(seriesImpedance(parts.r1),
                 shuntAdmittance(Complex(0, kTwoPiLong * hertz * parts.c1)));
}

constexpr SpiceElement kElements[] = {{PartName::r1, "in", "out"}, {PartName::c1, "out", "0"}};

}  // namespace

// Found by networkOf (network.cpp).
extern constinit const Network kLowPassNetwork = rc_section::network(
    FilterKind::lowPass, Passband::dc, gain, twoPort, kElements, rc_section::kRisingFigures);

}  // namespace tolvanek
