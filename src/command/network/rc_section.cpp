/*
 * Computes a single RC section's cutoff from R1 and C1 alone, leaving the circuit out, and centres
 * the netlist's sweep on whichever cutoff it is handed.
 */
#include "command/network/rc_section.h"

namespace tolvanek::rc_section {

void figuresOf(const DesignParts& parts, std::span<long double> values) {
  values[0] = rcCutoffHz(parts.r1, parts.c1);
}

void spreadFiguresOf(const DesignParts& parts, std::span<double> values) {
  values[0] = static_cast<double>(rcCutoffHz(parts.r1, parts.c1));
}

double passbandGainDb(const DesignParts&) {
  return 0;
}

SpiceAnalysis spiceAnalysis(std::span<const long double> figures, long double passbandDb, bool) {
  const long double cutoff = figures[0];
  // A 1 kHz cutoff is swept from 500 Hz to 2 kHz; with the passband at -6 dB the level is about
  // -9.01 dB.
  return {"dec",
          10000,
          cutoff / 2,
          cutoff * 2,
          "",
          {{"cutoff_hz",
            SpiceMeasure::How::when,
            "vdb(out)",
            passbandDb + kHalfPowerDb,
            {},
            true,
            cutoff}}};
}

double omegaRc(const DesignParts& parts, long double hertz) {
  // Comes to 1 at the section's own cutoff, up to rounding.
  return kTwoPi * static_cast<double>(hertz) * parts.r1 * parts.c1;
}

}  // namespace tolvanek::rc_section
