// Conversions between numbers and text: reading the number at the start of an entry and
// printing a single in the program's seven-digit number format.
#pragma once

#include "console/console.h"
#include "console/source_location.h"
#include "console/text.h"

namespace tolvanek {

// The double value of the number at the start of `text`, 0 when there is none. Error 6 for a
// value beyond the double range, error 13 for a type suffix the number does not fit.
double numericValue(const Text& text, SourceLocation where = SourceLocation::current());

// The number text of a single: sign character, digits, one blank (for example " 4.7 ").
Text numberText(float value);

// Prints numberText(value) at the cursor with the printing rules of putText.
void putNumber(Console& console, float value);

}  // namespace tolvanek
