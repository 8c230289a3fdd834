// The entry screen of the filters with one cutoff frequency: low pass, high pass and notch.

#include "app/entry_screen.h"
#include "app/stages.h"
#include "design/frequency_checks.h"

namespace tolvanek {
namespace {

// The headline of row 9 for the filter kind.
Text headlineFor(const DesignState& state) {
  if (!state.kind) return {};
  const ScreenLine& line = kindInfo(*state.kind).entryHeadline;
  return padded(line.before, Text(line.text), line.after);
}

std::optional<Text> cutoffEntryRejection(const DesignState& state) {
  return rejectionLine(cutoffRejection(state.cutoff));
}

}  // namespace

void enterSingleCutoff(Session& session) {
  drawEntryScreen(session.console, {9, 17, headlineFor(session.state)});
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
