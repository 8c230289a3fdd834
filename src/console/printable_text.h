// Texts a user gave, made safe to quote in a one-line message on a terminal.
#pragma once

#include <string>
#include <string_view>

namespace tolvanek {

// The text with every control character (C0, DEL, C1) and every byte that is not part of
// valid UTF-8 written as an escape: "\n", "\r", "\t", otherwise "\x1b" with two hex digits.
// A line break in an argument then cannot split the message, nor an escape reach the
// terminal. Backslashes stay as they are (drive C: paths have them), so the text is the same
// after a second pass.
std::string printableText(std::string_view text);

// The printable text in double quotes: "4k7x", "a\nb".
std::string quotedText(std::string_view text);

}  // namespace tolvanek
