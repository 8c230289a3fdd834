// Code page 437 and Unicode: each of the 256 codes as the character it shows, and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tolvanek {

// The Unicode character that code page 437 code `code` shows (code 0 shows as a blank).
char32_t unicodeOf(std::uint8_t code);
// The code that shows `character`, if code page 437 has one.
std::optional<std::uint8_t> codeOf(char32_t character);
// The code a typed `character` enters: one that code page 437 shows at code 32 or above. The
// codes below 32 are control keys, which no typed character stands for.
std::optional<std::uint8_t> typedCodeOf(char32_t character);
// UTF-8 of the character that `code` shows.
std::string utf8Of(std::uint8_t code);
// Appends the UTF-8 encoding of `character`.
void appendUtf8(std::string& out, char32_t character);

}  // namespace tolvanek
