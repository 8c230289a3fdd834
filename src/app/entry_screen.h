// What the parameter entry screens share: the frame of the screen, the frequency entry loop with
// its messages and retry prompt, the tolerance block and the way back to the MAIN MENU.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "app/screen_lines.h"
#include "program/session.h"

namespace tolvanek {

// The cyan screen with the header band, the help line on row 25 (which scrolls the header to
// row 1) and the headline, in bright white on blue.
void drawEntryScreen(Console& console, const PlacedLine& headline);

// True when the entry's first character, upper-cased, is "M".
bool asksForMainMenu(const Text& entry);

// The message of a failed frequency check as the screen shows it: one blank before, blanks
// after, 47 characters in all; nothing when the check passed.
std::optional<Text> rejectionLine(std::optional<std::string_view> message);

// One frequency entry: the black-on-white panel rows drawn before every try, the row of the
// label (the message replaces it, the retry prompt goes below), the blue field of 11 cells,
// the design-state field the value is stored in, and the rule that rejects a stored value.
struct FrequencyEntry {
  std::vector<PlacedLine> panel;
  int labelRow;
  int fieldColumn;
  float DesignState::*field;
  std::optional<Text> (*rejection)(const DesignState& state);
};

// Asks until a value passes. Returns false, with abortFlag "TRUE", when the user asked for the
// MAIN MENU.
bool enterFrequency(Session& session, const FrequencyEntry& entry);

// The tolerance block of rows 13 to 15 and its entry; stores tolerance or sets abortFlag.
// Leaves the colours at bright white on blue.
void enterTolerance(Session& session);

}  // namespace tolvanek
