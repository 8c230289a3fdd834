// The floating-point to_chars and from_chars of the standard library, and the same made from
// printf and strtod where the library has neither (the web page's libc++): shortest texts that
// read back to the value, printf's %g to a precision, and numbers read as from_chars reads them.
#pragma once

#include <charconv>

namespace tolvanek {

// Like std::to_chars(first, last, value): the shortest text that reads back to the value, in
// plain digits or with an exponent, whichever is shorter (plain on a tie).
std::to_chars_result shortestChars(char* first, char* last, float value);
std::to_chars_result shortestChars(char* first, char* last, double value);
// Like std::to_chars(first, last, value, std::chars_format::fixed): the same digits, never an
// exponent.
std::to_chars_result fixedChars(char* first, char* last, float value);
std::to_chars_result fixedChars(char* first, char* last, double value);
// Like std::to_chars(first, last, value, std::chars_format::general, digits): printf's %.*g.
std::to_chars_result generalChars(char* first, char* last, double value, int digits);
// Like std::from_chars(first, last, value): an optional minus, then decimal digits with a point
// and an exponent, or inf or nan; no blanks, no plus sign, no hexadecimal.
std::from_chars_result readDouble(const char* first, const char* last, double& value);

// The same from printf and strtod: what the functions above are where the library lacks its
// own, built everywhere so that they are tested against the library's.
namespace from_printf {
std::to_chars_result shortestChars(char* first, char* last, float value);
std::to_chars_result shortestChars(char* first, char* last, double value);
std::to_chars_result fixedChars(char* first, char* last, float value);
std::to_chars_result fixedChars(char* first, char* last, double value);
std::to_chars_result generalChars(char* first, char* last, double value, int digits);
std::from_chars_result readDouble(const char* first, const char* last, double& value);
}  // namespace from_printf

}  // namespace tolvanek
