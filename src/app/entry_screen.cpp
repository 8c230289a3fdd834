// The parts of the entry screens that the single-cutoff and the band-pass screens share.

#include "app/entry_screen.h"

#include "console/number_text.h"
#include "console/single_precision.h"

namespace tolvanek {
namespace {

const Text kRetryPrompt = " Press <ENTER> to try agian.";

// The answer is discarded whatever it is: an M here only starts the entry again.
void answerRejection(Console& console, int labelRow, const Text& message) {
  console.beep();
  putLines(console, {{labelRow, 17, message}});
  console.moveCursor(labelRow + 1, 17);
  console.readEntry(kRetryPrompt);
}

}  // namespace

void drawEntryScreen(Console& console, const PlacedLine& headline) {
  console.setColors(0, 3);
  console.clearScreen();
  console.setColors(15, 1);
  putLines(console, {{2, 1, padded(32, "ZEMO - TOLVANEK", 33)},
                     {25, 1,
                      padded(7, "Provide the required parameters then <ENTER>;", 5) +
                          padded(0, "<M> for MAIN MENU", 6)}});
  if (!headline.text.empty()) putLines(console, {headline});
}

bool asksForMainMenu(const Text& entry) {
  return upperCase(leftPart(entry, 1)) == "M";
}

std::optional<Text> rejectionLine(std::optional<std::string_view> message) {
  constexpr std::size_t kWidth = 47;
  if (!message) return std::nullopt;
  return padded(1, Text(*message), static_cast<int>(kWidth - 1 - message->size()));
}

bool enterFrequency(Session& session, const FrequencyEntry& entry) {
  Console& console = session.console;
  DesignState& state = session.state;
  for (;;) {
    console.setColors(0, 7);
    putLines(console, entry.panel);
    console.setColors(15, 1);
    putLines(console, {{entry.labelRow, entry.fieldColumn, padded(11, "", 0)}});
    console.moveCursor(entry.labelRow, entry.fieldColumn + 1);
    const Text typed = console.readEntry("");
    console.setColors(0, 7);
    if (asksForMainMenu(typed)) {
      state.abortFlag = kTrue;
      return false;
    }
    // Stored first, tested afterwards: the checks see the value as the field holds it.
    state.*entry.field = toSingle(numericValue(typed));
    const std::optional<Text> message = entry.rejection(state);
    if (!message) return true;
    answerRejection(console, entry.labelRow, *message);
  }
}

void enterTolerance(Session& session) {
  Console& console = session.console;
  putLines(console, {{13, 17, padded(1, "Resistor tolerance (1, 5, or 10)=", 14)},
                     {14, 17, padded(1, "On <ENTER> computer defaults to 1%.", 12)},
                     {15, 17, padded(48, "", 0)}});
  console.setColors(15, 1);
  putLines(console, {{13, 52, padded(4, "", 0)}});
  console.moveCursor(13, 53);
  const Text typed = console.readEntry("");
  if (asksForMainMenu(typed)) {
    session.state.abortFlag = kTrue;
    return;
  }
  // Any value is taken as typed; the calculation decides which table it selects.
  session.state.tolerance = toSingle(numericValue(typed));
}

}  // namespace tolvanek
