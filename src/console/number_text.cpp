// Reading the number at the start of an entry, and printing a single in the program's number
// format (a sign character, at most seven significant digits, one blank).
//
// Reading: a decimal number is collected as its significant digits and a power of ten, and
// the standard library rounds that to the nearest double. A number in another base (&H, &O, &)
// is read digit by digit. Both end with the check of a type suffix.
//
// Choices made where the reading rules leave it open:
// - A hexadecimal or octal number whose value needs more than 32 bits (leading zeros do not
//   count) is error 6 "Overflow", as a decimal number beyond the double range is: wrapping or
//   cutting it would give the user a value other than the one typed, without a word.
// - A sign between the base prefix and the digits ends the number there: |&H-10| has no digits
//   and gives 0, like any other character that is not a digit of the base.
// - No blanks are skipped in or after a number in another base, so in |&H10 %| the blank, not
//   the "%", is the character after the number, and the "%" is ignored.
// - The currency suffix "@" (code 64) is accepted after a number with no exponent and at most
//   four digits written after the decimal point whose value, counted in ten-thousandths, lies
//   from -9223372036854775808 to 9223372036854775807; otherwise error 13 "Type mismatch".
// - A decimal number whose value rounds to infinity is the overflow; one that only exceeds the
//   largest finite double by less than half a step rounds to it and is taken.
// - A single that holds an infinity or no number at all (never produced by the designs)
//   prints as "INF" or "NAN" behind its sign character rather than as digits.

#include "console/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/program_end.h"

namespace tolvanek {
namespace {

constexpr int kOverflow = 6;
constexpr int kTypeMismatch = 13;

// Significant digits of a decimal mantissa that are taken into its value.
constexpr std::size_t kTakenDigits = 19;
// Exponent digits stop adding to the exponent from here on: ten to this power is far beyond
// the double range in both directions, and the count stays clear of integer overflow.
constexpr long long kExponentCap = 100'000'000;
// A power of ten beyond this is out of the double range for any 19-digit mantissa; the text
// handed to the library never carries a larger exponent.
constexpr long long kPowerClamp = 99'999;

// What the type suffix check needs to know of the number just read.
struct ReadNumber {
  double value = 0;
  std::size_t end = 0;        // index of the first character after the number
  bool hasPoint = false;      // a decimal point was written
  bool hasExponent = false;   // an exponent letter was written
  bool fitsCurrency = false;  // the value counts in ten-thousandths within 64 bits
};

bool isLeadingBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool isInnerBlank(char c) {
  return isLeadingBlank(c) || c == '\r';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
char upperLetter(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Walks a decimal number, skipping blanks between any two of its characters.
struct DecimalCursor {
  const Text& text;
  std::size_t index;

  char peek() {
    while (index < text.size() && isInnerBlank(text[index])) ++index;
    return index < text.size() ? upperLetter(text[index]) : '\0';
  }
  void advance() { ++index; }
};

// The parts of a decimal number: value = negative ? -digits : digits, times 10^power.
struct DecimalParts {
  bool negative = false;
  std::string digits;        // significant digits taken, at most kTakenDigits
  std::size_t sigCount = 0;  // significant digits written, taken or not
  long long power = 0;       // power of ten of the last taken digit
  int fractionDigits = 0;    // digits written after the decimal point, zeros included
  bool hasPoint = false;
  bool hasExponent = false;
};

// Adds one mantissa digit. Digits past the nineteenth are dropped; before the point they
// still make the number ten times larger, after it they change nothing.
void addMantissaDigit(DecimalParts& parts, char digit) {
  if (parts.hasPoint) ++parts.fractionDigits;
  if (parts.sigCount == 0 && digit == '0') {
    if (parts.hasPoint) --parts.power;  // a leading zero after the point only shifts the value
    return;
  }
  ++parts.sigCount;
  if (parts.digits.size() < kTakenDigits) {
    parts.digits += digit;
    if (parts.hasPoint) --parts.power;
  } else if (!parts.hasPoint) {
    ++parts.power;
  }
}

void readMantissa(DecimalCursor& cursor, DecimalParts& parts) {
  for (char c = cursor.peek(); isDigit(c) || (c == '.' && !parts.hasPoint); c = cursor.peek()) {
    if (c == '.') {
      parts.hasPoint = true;
    } else {
      addMantissaDigit(parts, c);
    }
    cursor.advance();
  }
}

// The exponent: E or D, an optional sign, digits. The letter alone means exponent 0.
void readExponent(DecimalCursor& cursor, DecimalParts& parts) {
  const char letter = cursor.peek();
  if (letter != 'E' && letter != 'D') return;
  cursor.advance();
  parts.hasExponent = true;
  bool negative = false;
  const char sign = cursor.peek();
  if (sign == '+' || sign == '-') {
    negative = sign == '-';
    cursor.advance();
  }
  long long exponent = 0;
  for (char c = cursor.peek(); isDigit(c); c = cursor.peek()) {
    if (exponent < kExponentCap) exponent = exponent * 10 + (c - '0');
    cursor.advance();
  }
  parts.power += negative ? -exponent : exponent;
}

// The double nearest to `number` (digits, "e", a power of ten); false when it lies beyond
// every finite double or rounds to 0. Libraries without the floating-point from_chars (the
// WebAssembly one) round through strtod, which rounds correctly there too and, like
// from_chars, keeps the values below the smallest normal double.
bool nearestDouble(const std::string& number, double& value) {
#if defined(__cpp_lib_to_chars)
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  return result.ec != std::errc::result_out_of_range;
#else
  value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value) && value != 0;
#endif
}

// digits times 10^power, rounded to the nearest double by the standard library. A value that
// rounds to infinity is error 6; one too small for any double becomes 0.
double decimalValue(const DecimalParts& parts, SourceLocation where) {
  if (parts.digits.empty()) return 0;
  const long long power = std::clamp(parts.power, -kPowerClamp, kPowerClamp);
  const std::string number = parts.digits + "e" + std::to_string(power);
  double value = 0;
  if (!nearestDouble(number, value)) {
    const long long leadingPower = static_cast<long long>(parts.digits.size()) - 1 + power;
    if (leadingPower > 0) raiseError(kOverflow, where);
    return 0;
  }
  return parts.negative ? -value : value;
}

// True when the number counts in ten-thousandths within a signed 64-bit count.
bool fitsCurrency(const DecimalParts& parts) {
  if (parts.hasExponent || parts.fractionDigits > 4) return false;
  const long long scale = parts.power + 4;
  if (parts.digits.empty()) return true;
  // A negative scale means digits after the point were dropped, which takes more than 19
  // significant digits with at most four after the point: far beyond the count.
  if (scale < 0) return false;
  const std::uint64_t limit =
      parts.negative ? 9'223'372'036'854'775'808ULL : 9'223'372'036'854'775'807ULL;
  std::uint64_t count = std::stoull(parts.digits);
  for (long long i = 0; i < scale; ++i) {
    if (count > limit / 10) return false;
    count *= 10;
  }
  return count <= limit;
}

ReadNumber readDecimal(const Text& text, std::size_t start, SourceLocation where) {
  DecimalCursor cursor{text, start};
  DecimalParts parts;
  const char sign = cursor.peek();
  if (sign == '+' || sign == '-') {
    parts.negative = sign == '-';
    cursor.advance();
  }
  readMantissa(cursor, parts);
  readExponent(cursor, parts);
  ReadNumber number;
  number.value = decimalValue(parts, where);
  if (number.value == 0) number.value = 0;  // a negative zero is returned as 0
  cursor.peek();  // the suffix is the first character after skipped blanks
  number.end = cursor.index;
  number.hasPoint = parts.hasPoint;
  number.hasExponent = parts.hasExponent;
  number.fitsCurrency = fitsCurrency(parts);
  return number;
}

// The value of a hexadecimal or octal digit, or -1 when c is not a digit of the base.
int baseDigit(char c, int base) {
  int digit = -1;
  if (isDigit(c)) digit = c - '0';
  const char letter = upperLetter(c);
  if (letter >= 'A' && letter <= 'F') digit = letter - 'A' + 10;
  return digit < base ? digit : -1;
}

// A whole number after "&": &H hexadecimal, &O or & octal. Up to FFFF it is a 16-bit
// two's-complement number, above that a 32-bit one; more than 32 bits is error 6.
ReadNumber readOtherBase(const Text& text, std::size_t start, SourceLocation where) {
  std::size_t index = start + 1;  // behind the "&"
  int base = 8;
  const char prefix = index < text.size() ? upperLetter(text[index]) : '\0';
  if (prefix == 'H' || prefix == 'O') {
    base = prefix == 'H' ? 16 : 8;
    ++index;
  }
  std::uint64_t value = 0;
  for (; index < text.size(); ++index) {
    const int digit = baseDigit(text[index], base);
    if (digit < 0) break;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (value > 0xFFFF'FFFFULL) raiseError(kOverflow, where);
  }
  ReadNumber number;
  if (value <= 0xFFFF) {
    number.value = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  } else {
    number.value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  number.end = index;
  number.fitsCurrency = true;  // every 32-bit whole number fits the count
  return number;
}

bool isWholeWithin(const ReadNumber& number, double low, double high) {
  return !number.hasPoint && !number.hasExponent && number.value >= low && number.value <= high;
}

// The type suffix: "#" and "!" are accepted as they stand; "%", "&" and "@" demand a number
// of their type, else error 13. Any other character is ignored with the rest of the text.
void checkTypeSuffix(const Text& text, const ReadNumber& number, SourceLocation where) {
  if (number.end >= text.size()) return;
  bool fits = true;
  switch (text[number.end]) {
    case '%':
      fits = isWholeWithin(number, -32768.0, 32767.0);
      break;
    case '&':
      fits = isWholeWithin(number, -2147483648.0, 2147483647.0);
      break;
    case '@':
      fits = number.fitsCurrency;
      break;
    default:
      break;
  }
  if (!fits) raiseError(kTypeMismatch, where);
}

// --- number format ---

// Keeps the first `count` digits, rounding half up on the next one. A carry out of the first
// digit leaves a 1 and raises `power` (the power of ten of the first digit) by one.
void roundToDigits(std::string& digits, int& power, std::size_t count) {
  if (digits.size() <= count) return;
  const bool roundUp = digits[count] >= '5';
  digits.resize(count);
  if (!roundUp) return;
  for (std::size_t i = count; i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.assign(count, '0');
  digits[0] = '1';
  ++power;
}

#if defined(__cpp_lib_to_chars)
// Whether the exact decimal expansion of a positive finite magnitude has exactly 17 significant
// digits, the last a 5: the one case where rounding it to 16 digits half up and rounding it half
// to even part. Such a value is m 2^-k with m odd (a whole number has at most 16 digits here),
// whose expansion is the digits of m 5^k; `whole` and `k` get them.
bool isSixteenDigitTie(double magnitude, std::uint64_t& whole, int& k) {
  int exponent = 0;
  const double fraction = std::frexp(magnitude, &exponent);
  // Exact: the fraction has at most 53 bits.
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  while (mantissa % 2 == 0) {
    mantissa /= 2;
    ++exponent;
  }
  // 5^25 alone has more than 17 digits.
  if (exponent >= 0 || exponent < -24) return false;
  k = -exponent;
  std::uint64_t fives = 1;
  for (int i = 0; i < k; ++i) fives *= 5;
  constexpr std::uint64_t kSixteenDigits = 10'000'000'000'000'000;
  if (mantissa > (10 * kSixteenDigits - 1) / fives) return false;
  whole = mantissa * fives;
  return whole >= kSixteenDigits;
}

// The decimal digits of a positive finite magnitude rounded half up to 16 significant digits
// (up on a 17th digit of 5 or more, whatever follows), and the power of ten of the first. The
// library rounds the exact value half to even, which differs only on an exact tie.
void sixteenDigits(double magnitude, std::string& digits, int& power) {
  std::uint64_t whole = 0;
  int places = 0;
  if (isSixteenDigitTie(magnitude, whole, places)) {
    digits = std::to_string(whole);
    power = 16 - places;
    roundToDigits(digits, power, 16);
    return;
  }
  char text[32];
  const auto printed =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 15);
  // d.ddddddddddddddde+NN
  char* e = std::find(text, printed.ptr, 'e');
  digits.assign(1, text[0]).append(text + 2, e);
  const char* exponent = e + 1;
  if (*exponent == '+') ++exponent;
  std::from_chars(exponent, printed.ptr, power);
}
#else
// The same from the exact decimal digits, which printf writes. A single's exact expansion has
// at most 105 significant digits, so 120 catch all of them.
void sixteenDigits(double magnitude, std::string& digits, int& power) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%.120e", magnitude);
  const std::string text = buffer;
  const std::size_t e = text.find('e');
  digits = text.substr(0, 1) + text.substr(2, e - 2);
  power = std::stoi(text.substr(e + 1));
  roundToDigits(digits, power, 16);
}
#endif

Text fixedForm(const std::string& digits, int k) {
  const int n = static_cast<int>(digits.size());
  if (k <= 0) {
    Text body(static_cast<std::size_t>(1 - k), '0');
    body[0] = '.';
    return body.append(digits);
  }
  if (k < n) return Text(digits).insert(static_cast<std::size_t>(k), 1, '.');
  return digits + std::string(static_cast<std::size_t>(k - n), '0');
}

Text exponentForm(const std::string& digits, int exponent) {
  Text body = digits.substr(0, 1);
  if (digits.size() > 1) body.append(1, '.').append(digits, 1);
  const int size = exponent < 0 ? -exponent : exponent;
  body += exponent < 0 ? "E-" : "E+";
  if (size < 10) body += '0';
  return body + std::to_string(size);
}

// The body of a positive finite magnitude: 16 significant digits, then 7, then the form.
Text numberBody(double magnitude) {
  std::string digits;
  int firstPower = 0;
  sixteenDigits(magnitude, digits, firstPower);
  roundToDigits(digits, firstPower, 7);
  digits.erase(digits.find_last_not_of('0') + 1);
  const int n = static_cast<int>(digits.size());
  const int p = firstPower - (n - 1);  // power of ten of the last digit
  if (p >= -7 && p + n <= 7) return fixedForm(digits, p + n);
  return exponentForm(digits, p + n - 1);
}

}  // namespace

double numericValue(const Text& text, SourceLocation where) {
  std::size_t start = 0;
  while (start < text.size() && isLeadingBlank(text[start])) ++start;
  const ReadNumber number = start < text.size() && text[start] == '&'
                                ? readOtherBase(text, start, where)
                                : readDecimal(text, start, where);
  checkTypeSuffix(text, number, where);
  return number.value;
}

Text numberText(float value) {
  const double held = value;  // exact: every single is a double
  const Text sign = std::signbit(held) && held != 0 ? "-" : " ";
  if (held == 0) return " 0 ";
  if (std::isnan(held)) return sign + "NAN ";
  if (std::isinf(held)) return sign + "INF ";
  return sign + numberBody(std::fabs(held)) + " ";
}

void putNumber(Console& console, float value) {
  console.putText(numberText(value));
}

}  // namespace tolvanek
