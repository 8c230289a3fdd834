// The band pass with its loading allowed for: R1 and R2 chosen so that the loaded network's
// -3 dB edges fall on the requested cutoffs with the ladder's capacitors.
#pragma once

#include <optional>

#include "command/network/network.h"

namespace tolvanek {

struct CompensatedResistors {
  double r1;  // ohms, the low-pass section's resistor (with C1, the upper cutoff's capacitor)
  double r2;  // ohms, the high-pass section's resistor (with C2)
};

// The edges of s t2 / (1 + s b + s^2 t1 t2) are the requested ones when t1 t2 = 1 / (wL wH) and
// b = t1 + t2 + R1 C2 = t1 t2 (wH - wL); with t1 = R1 C1 that is
// (C1 + C2) R1^2 - b R1 + t1 t2 / C1 = 0. Of its two roots the smaller keeps the R1/C1 section
// the faster one, as in the unloaded design. Nothing when the roots are not real.
std::optional<CompensatedResistors> compensateBandPass(double lowerHz, double upperHz, double c1,
                                                       double c2);

// The same between a source and a load: R1 and R2 that put the edges of the network in
// `circuit` on the request, by Newton's method on the logarithms of the resistors and of the
// loaded edges, from the solution without the circuit (or each section's own value where that
// has none). Nothing when it does not converge to positive resistors.
std::optional<CompensatedResistors> compensateBandPassIn(double lowerHz, double upperHz, double c1,
                                                         double c2, const Circuit& circuit);

// The smallest upper / lower ratio for which compensateBandPass has a solution with these
// capacitors: the root above 1 of (r - 1)^2 / r = 4 (1 + C2 / C1); never below 3 + 2 sqrt 2.
double smallestCompensableRatio(double c1, double c2);

// The band pass's R1 and R2 that put its edges in `circuit` on the request, from the closed form
// of the loaded network (still of second order): what --compensate finds by Newton's method, the
// smaller of the two roots for R1 + the source first. Nothing where neither root leaves both
// resistors positive.
std::optional<CompensatedResistors> compensateLoadedBandPass(double lowerHz, double upperHz,
                                                             double c1, double c2,
                                                             const Circuit& circuit);

}  // namespace tolvanek
