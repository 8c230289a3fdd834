// The entry screen of the filters with one cutoff frequency: low pass, high pass and notch.

#include "app/entry_screen.h"
#include "app/stages.h"
#include "design/frequency_checks.h"

namespace tolvanek {
namespace {

// The headline of row 9 for the filter kind; no headline for any other menu value.
Text headlineFor(double menuValue) {
  if (menuValue == 1) return padded(17, "LOWPASS FILTER", 17);
  if (menuValue == 2) return padded(17, "HIGHPASS FILTER", 16);
  if (menuValue == 4) return padded(18, "NOTCH FILTER", 18);
  return {};
}

std::optional<Text> cutoffEntryRejection(const DesignState& state) {
  return rejectionLine(cutoffRejection(state.cutoff));
}

}  // namespace

void enterSingleCutoff(Session& session) {
  drawEntryScreen(session.console, {9, 17, headlineFor(session.state.menuValue)});
  const FrequencyEntry cutoff{{{10, 17, padded(48, "", 0)},
                               {11, 17, padded(1, "The cutoff frequency (in hertz)=", 15)},
                               {12, 17, padded(48, "", 0)}},
                              11,
                              51,
                              &DesignState::cutoff,
                              cutoffEntryRejection};
  if (!enterFrequency(session, cutoff)) return;
  enterTolerance(session);
}

}  // namespace tolvanek
