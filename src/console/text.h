// Texts of the program: sequences of 8-bit code page 437 codes. A std::string holds the
// bytes; equality is byte equality, so case matters.
#pragma once

#include <cstdint>
#include <string>

#include "console/source_location.h"

namespace tolvanek {

using Text = std::string;

inline std::uint8_t codeAt(const Text& text, std::size_t index) {
  return static_cast<std::uint8_t>(text[index]);
}

// n copies of one character; a negative count is error 5.
Text repeatChar(int count, std::uint8_t code, SourceLocation where = SourceLocation::current());
// Letters a-z become A-Z; every other code is copied unchanged.
Text upperCase(const Text& text);
// The first n characters, or the whole text when it is shorter; a negative n is error 5.
Text leftPart(const Text& text, int count, SourceLocation where = SourceLocation::current());

}  // namespace tolvanek

namespace tolvanek {

// A screen line of fixed width: `before` blanks, the text, `after` blanks.
Text padded(int before, const Text& text, int after);

}  // namespace tolvanek
