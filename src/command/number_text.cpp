// The design command's number-to-text rules.

#include "command/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "command/float_chars.h"

namespace tolvanek {
namespace {

// Turns numbers into text in stack buffers, through the conversions of float_chars.h or, for two
// of the forms, snprintf. The templates serve single and double with one body, and the public
// overloads pick the type, which matters because the shortest text depends on it. The engineering,
// percentage, decibel and hertz texts scale or sign the value first and leave the digits to
// significantDigits.
template <typename Number>
void appendShortest(std::string& text, Number value) {
  char digits[32];
  const auto result = shortestChars(digits, digits + sizeof digits, value);
  text.append(digits, result.ptr);
}

template <typename Number>
std::string shortest(Number value) {
  std::string text;
  appendShortest(text, value);
  return text;
}

template <typename Number>
std::string plain(Number value) {
  const Number size = std::fabs(value);
  // Zero is exempt from the lower limit and is written plainly. 1e15 itself already takes the
  // shortest text. A NaN fails both comparisons and goes on to the fixed form.
  if (size != 0 && (size < Number(1e-6) || size >= Number(1e15))) return shortest(value);
  char text[64];
  const auto result = fixedChars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace

std::string shortestText(float value) {
  return shortest(value);
}

std::string shortestText(double value) {
  return shortest(value);
}

void appendShortestText(std::string& text, float value) {
  appendShortest(text, value);
}

void appendShortestText(std::string& text, double value) {
  appendShortest(text, value);
}

std::string plainDigits(float value) {
  return plain(value);
}

std::string plainDigits(double value) {
  return plain(value);
}

std::string significantDigits(double value, int digits) {
  char text[40];
  const auto result = generalChars(text, text + sizeof text, value, digits);
  return std::string(text, result.ptr);
}

std::string engineering(long double value, std::string_view unit) {
  static constexpr std::array<std::string_view, 9> kPrefixes = {"p", "n", "µ", "m", "",
                                                                "k", "M", "G", "T"};
  // Index 4 is the empty prefix. Zero, NaN and the infinities keep it, having no usable logarithm.
  int index = 4;
  long double scaled = value;
  if (value != 0 && std::isfinite(value)) {
    // 0.0047 has log10 -2.33, a third of which floors to -1: index 3, "m", and scaled 4.7. Beyond
    // p or T the clamp keeps the end prefix.
    const int thousands = static_cast<int>(std::floor(std::log10(std::fabs(value)) / 3));
    index = std::clamp(thousands + 4, 0, static_cast<int>(kPrefixes.size()) - 1);
    scaled = value / std::pow(1000.0L, index - 4);
  }
  // Rounding to six digits may carry into the next thousand: 999.9996 Hz is 1 kHz.
  double rounded = 0;
  const std::string digits = significantDigits(static_cast<double>(scaled), 6);
  // The carry is judged on the text read back, since only the text shows it: 999.9996 gives
  // "1000", so scaled becomes 0.9999996 and prints as "1" with "k".
  readDouble(digits.data(), digits.data() + digits.size(), rounded);
  if (std::fabs(rounded) >= 1000 && index + 1 < static_cast<int>(kPrefixes.size())) {
    scaled /= 1000;
    ++index;
  }
  return significantDigits(static_cast<double>(scaled), 6) + " " + std::string(kPrefixes[index]) +
         std::string(unit);
}

std::string signedPercent(long double percent) {
  std::string text = significantDigits(static_cast<double>(percent), 4);
  if (percent >= 0) text.insert(0, "+");
  return text + " %";
}

std::string shortSignedPercent(double percent) {
  char text[24];
  std::snprintf(text, sizeof text, "%+.3g %%", percent);
  return text;
}

bool isExactNull(long double db) {
  // Written as a negation so that NaN counts as a null too, like minus infinity.
  return !(db > -200);
}

std::string decibelText(long double db) {
  if (isExactNull(db)) return "an exact null";
  return significantDigits(static_cast<double>(db), 4) + " dB";
}

std::string hertzText(double hertz) {
  static const struct {
    double scale;
    const char* unit;
  } units[] = {{1e9, "GHz"}, {1e6, "MHz"}, {1e3, "kHz"}, {1, "Hz"}, {1e-3, "mHz"}};
  for (const auto& unit : units) {
    // The margin is half a step of the fourth digit: 999.96 Hz would round to 1000, so it passes
    // 999.95 and becomes "1 kHz". The last row takes whatever is smaller, zero included.
    if (std::abs(hertz) >= unit.scale * (1 - 5e-5) || unit.scale == 1e-3) {
      return significantDigits(hertz / unit.scale, 4) + " " + unit.unit;
    }
  }
  return "";
}

std::string wholeText(double value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f", value);
  return text;
}

double asWritten(float value) {
  const std::string text = shortestText(value);
  double result = 0;
  readDouble(text.data(), text.data() + text.size(), result);
  return result;
}

double asDrawn(double value) {
  // Only finite values take the way through text.
  if (!std::isfinite(value)) return value;
  return asWritten(static_cast<float>(value));
}

}  // namespace tolvanek
