/*
 * Turns floating-point numbers into text and reads them back, either through the standard
 * library's charconv functions or by trial with printf and strtod. In the printf version, zeros,
 * infinities and nan are answered first; other values are reduced to their shortest digits and a
 * power of ten, laid out in plain and exponent form, and one of the two is copied to the caller's
 * buffer. Reading checks the first characters by hand before strtod sees them. The feature macro
 * __cpp_lib_to_chars decides which version the unqualified names forward to, while from_printf is
 * compiled either way.
 */
#include "command/float_chars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace tolvanek {

namespace from_printf {
namespace {

// Copies all of the text or nothing: when it does not fit, the buffer stays untouched and `last`
// comes back with value_too_large. No terminating null is written, so callers must use the
// returned end.
std::to_chars_result put(char* first, char* last, const std::string& text) {
  if (static_cast<std::size_t>(last - first) < text.size()) {
    return {last, std::errc::value_too_large};
  }
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc{}};
}

// The overload must match the value's own type: 0.1f reads back from "0.1" through strtof, but as
// a double it would need "0.10000000149011612".
bool readsBack(const char* text, float value) {
  return std::strtof(text, nullptr) == value;
}
bool readsBack(const char* text, double value) {
  return std::strtod(text, nullptr) == value;
}

// The shortest decimal digits that read back to `value` (finite, not 0) and the power of ten of
// the first: printf rounds correctly to each number of digits, and the nearest text of a length
// reads back whenever any text of that length does.
template <typename Number>
void shortestDigits(Number value, std::string& digits, int& power) {
  char text[48];
  for (int precision = 0;; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(value));
    // Precision p writes p + 1 digits. For 1500, "2e+03" fails and "1.5e+03" reads back, giving
    // digits "15" and power 3. The max_digits10 bound guarantees that the loop ends.
    if (readsBack(text, value) || precision >= std::numeric_limits<Number>::max_digits10) break;
  }
  const char* e = std::strchr(text, 'e');
  digits.clear();
  for (const char* c = text; c != e; ++c) {
    if (*c >= '0' && *c <= '9') digits += *c;
  }
  power = std::atoi(e + 1);
}

// The digits in plain notation. A whole number is written with all its digits, the nearest
// whole number (printf's %.0f) where that reads back: of the texts of its length, the one
// nearest the value.
template <typename Number>
std::string fixedOf(Number value, const std::string& digits, int power) {
  const int count = static_cast<int>(digits.size());
  // Digits "15" with power -3 need two zeros after the point: "0.0015".
  if (power < 0) return "0." + std::string(static_cast<std::size_t>(-power - 1), '0') + digits;
  if (count > power + 1) {
    return digits.substr(0, static_cast<std::size_t>(power + 1)) + "." +
           digits.substr(static_cast<std::size_t>(power + 1));
  }
  std::string padded = digits + std::string(static_cast<std::size_t>(power + 1 - count), '0');
  // Room for the largest double, whose whole part has 309 digits.
  char whole[400];
  std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(value));
  // 2^60 pads to 1152921504606847000 and is replaced by the equally long 1152921504606846976. 1e23
  // keeps its padded form, since %.0f gives 99999999999999991611392, one digit shorter.
  if (padded.size() == std::strlen(whole) && readsBack(whole, value)) return whole;
  return padded;
}

std::string scientificOf(const std::string& digits, int power) {
  std::string text = digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "e%c%02d", power < 0 ? '-' : '+', std::abs(power));
  return text + exponent;
}

// Infinities, not a number and zeros, as to_chars writes them; false for other values.
template <typename Number>
bool special(Number value, std::string& text) {
  // These must be caught before shortestDigits, which relies on printf writing an 'e'. Since -0
  // equals 0, only signbit tells the two apart.
  if (std::isnan(value)) {
    text = std::signbit(value) ? "-nan" : "nan";
  } else if (std::isinf(value)) {
    text = value < 0 ? "-inf" : "inf";
  } else if (value == 0) {
    text = std::signbit(value) ? "-0" : "0";
  } else {
    return false;
  }
  return true;
}

template <typename Number>
std::to_chars_result shortest(char* first, char* last, Number value, bool fixedOnly) {
  std::string text;
  if (!special(value, text)) {
    std::string digits;
    int power = 0;
    shortestDigits(std::fabs(value), digits, power);
    const std::string fixed = fixedOf(std::fabs(value), digits, power);
    const std::string scientific = scientificOf(digits, power);
    // 10000 ties with "1e+04" at five characters and stays plain; 100000 becomes "1e+05". The sign
    // is added afterwards because it lengthens both forms equally.
    text = fixedOnly || fixed.size() <= scientific.size() ? fixed : scientific;
    if (value < 0) text.insert(0, "-");
  }
  return put(first, last, text);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::to_chars_result shortestChars(char* first, char* last, float value) {
  return shortest(first, last, value, false);
}
std::to_chars_result shortestChars(char* first, char* last, double value) {
  return shortest(first, last, value, false);
}
std::to_chars_result fixedChars(char* first, char* last, float value) {
  return shortest(first, last, value, true);
}
std::to_chars_result fixedChars(char* first, char* last, double value) {
  return shortest(first, last, value, true);
}

std::to_chars_result generalChars(char* first, char* last, double value, int digits) {
  // At 56 significant digits the longest text, with sign, point and a three-digit exponent, still
  // fits with its terminator.
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return put(first, last, text);
}

std::from_chars_result readDouble(const char* first, const char* last, double& value) {
  // strtod also skips blanks and reads a plus sign and hexadecimal digits, which from_chars
  // does not.
  const char* at = first;
  // The minus is stepped over first so that the next character can be checked: "-+1" and "- 1" are
  // refused here, though strtod alone would skip a leading blank or plus.
  if (at != last && *at == '-') ++at;
  if (at == last || !(isDigit(*at) || *at == '.' || std::strchr("iInN", *at) != nullptr)) {
    return {first, std::errc::invalid_argument};
  }
  // strtod needs a terminated string, which the range does not promise, hence the copy.
  std::string text(at, last);
  // "0x1F" is cut to "0", so one character is taken and the end points at the 'x'. The minus goes
  // back in afterwards, which keeps `taken` counted from `first`.
  if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.resize(1);
  if (first != at) text.insert(0, "-");
  // strtod sets errno only on failure, so an older ERANGE would otherwise be mistaken for its own.
  errno = 0;
  char* end = nullptr;
  const double read = std::strtod(text.c_str(), &end);
  const auto taken = end - text.c_str();
  if (taken == 0) return {first, std::errc::invalid_argument};
  // ERANGE can also accompany a subnormal result, which is kept. Only overflow to infinity and
  // underflow to zero are refused, leaving `value` unchanged; a written "inf" sets no error and
  // passes.
  if (errno == ERANGE && (std::isinf(read) || read == 0)) {
    return {first + taken, std::errc::result_out_of_range};
  }
  value = read;
  return {first + taken, std::errc{}};
}

}  // namespace from_printf

// The library's own where it has them.
#if defined(__cpp_lib_to_chars)
std::to_chars_result shortestChars(char* first, char* last, float value) {
  return std::to_chars(first, last, value);
}
std::to_chars_result shortestChars(char* first, char* last, double value) {
  return std::to_chars(first, last, value);
}
std::to_chars_result fixedChars(char* first, char* last, float value) {
  return std::to_chars(first, last, value, std::chars_format::fixed);
}
std::to_chars_result fixedChars(char* first, char* last, double value) {
  return std::to_chars(first, last, value, std::chars_format::fixed);
}
std::to_chars_result generalChars(char* first, char* last, double value, int digits) {
  return std::to_chars(first, last, value, std::chars_format::general, digits);
}
std::from_chars_result readDouble(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}
#else
std::to_chars_result shortestChars(char* first, char* last, float value) {
  // The qualifier is essential: unqualified, the name would find this very function and recurse
  // without end.
  return from_printf::shortestChars(first, last, value);
}
std::to_chars_result shortestChars(char* first, char* last, double value) {
  return from_printf::shortestChars(first, last, value);
}
std::to_chars_result fixedChars(char* first, char* last, float value) {
  return from_printf::fixedChars(first, last, value);
}
std::to_chars_result fixedChars(char* first, char* last, double value) {
  return from_printf::fixedChars(first, last, value);
}
std::to_chars_result generalChars(char* first, char* last, double value, int digits) {
  return from_printf::generalChars(first, last, value, digits);
}
std::from_chars_result readDouble(const char* first, const char* last, double& value) {
  return from_printf::readDouble(first, last, value);
}
#endif

}  // namespace tolvanek
