/*
 * Builds new texts and leaves the arguments unchanged; repeatChar and leftPart refuse a negative
 * count before casting it to an unsigned size.
 */
#include "console/program_end.h"
#include "console/text.h"

namespace tolvanek {

Text repeatChar(int count, std::uint8_t code, SourceLocation where) {
  if (count < 0) raiseError(5, where);
  return Text(static_cast<std::size_t>(count), static_cast<char>(code));
}

Text upperCase(const Text& text) {
  Text result = text;
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

Text leftPart(const Text& text, int count, SourceLocation where) {
  if (count < 0) raiseError(5, where);
  // substr stops at the end of the text: a count of 9 on four characters gives all four.
  return text.substr(0, static_cast<std::size_t>(count));
}

Text padded(int before, const Text& text, int after) {
  return Text(static_cast<std::size_t>(before), ' ') + text +
         Text(static_cast<std::size_t>(after), ' ');
}

}  // namespace tolvanek
