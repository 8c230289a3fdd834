// A network's response beyond the report's own figures: its gain at any complex frequency from
// the netlist's elements, the gain and phase at a frequency, the further figures of its kind
// (phases, the notch's band and Q, the rise time), and its step response. Everything is that of
// the network between the parts' source and load when a circuit is given, as the report's
// figures are.
#pragma once

#include <optional>
#include <vector>

#include "command/network/network.h"

namespace tolvanek {

// H(s) at a complex frequency s (radians a second): the output over the source's open-circuit
// voltage, by nodal analysis of the kind's elements with the source resistance and the load.
Complex gainAtS(const DesignParts& parts, Complex s);

// H(j 2 pi f) as the report's figures see it: between the source and the load when a circuit
// is given, the network's own otherwise.
Complex responseAt(const DesignParts& parts, long double hertz);

// The phase of a gain in degrees, from -180 up to 180.
long double phaseDegrees(Complex gain);

// The output at `seconds` after the source steps from 0 to 1 V (the inverse Laplace transform
// of H(s) / s, by a fixed Talbot contour: about 12 significant digits).
long double stepResponse(const DesignParts& parts, long double seconds);

// The further figures, in the order of the network's `extraFigures`; none where the network
// has no such figure (a notch shallower than 3.01 dB has no band, one whose gain never comes
// back above the level past its null no upper edge).
std::vector<std::optional<long double>> extraFiguresOf(const DesignParts& parts);

// How long the step response takes to settle, for a plot of it: five time constants of the
// lowest frequency among the report's figures and the notch's band, in seconds.
long double settlingSeconds(const DesignParts& parts);

}  // namespace tolvanek
