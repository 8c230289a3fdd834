// The entry screen of the band-pass filter: the lower cutoff, the upper cutoff, the tolerance.

#include "app/entry_screen.h"
#include "app/stages.h"
#include "design/frequency_checks.h"

namespace tolvanek {
namespace {

// The lower cutoff has no upper limit of its own.
std::optional<Text> lowerEntryRejection(const DesignState& state) {
  return rejectionLine(lowerCutoffRejection(state.lowerCutoff));
}

std::optional<Text> upperEntryRejection(const DesignState& state) {
  return rejectionLine(upperCutoffRejection(state.lowerCutoff, state.upperCutoff));
}

}  // namespace

void enterBandPass(Session& session) {
  const ScreenLine& headline = kindInfo(FilterKind::bandPass).entryHeadline;
  drawEntryScreen(session.console,
                  {7, 17, padded(headline.before, Text(headline.text), headline.after)});
  const FrequencyEntry lower{{{8, 17, padded(48, "", 0)},
                              {9, 17, padded(1, "Lower cutoff frequency (in hertz)=", 13)},
                              {10, 17, padded(48, "", 0)}},
                             9,
                             53,
                             &DesignState::lowerCutoff,
                             lowerEntryRejection};
  if (!enterFrequency(session, lower)) return;
  // Only rows 11 and 12 are redrawn for each try: the lower cutoff stays on the screen.
  const FrequencyEntry upper{
      {{11, 17, padded(1, "Upper cutoff frequency (in hertz)=", 13)}, {12, 17, padded(48, "", 0)}},
      11,
      53,
      &DesignState::upperCutoff,
      upperEntryRejection};
  if (!enterFrequency(session, upper)) return;
  enterTolerance(session);
}

}  // namespace tolvanek
