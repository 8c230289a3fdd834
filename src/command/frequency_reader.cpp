// The engineers' frequency reader: the text is checked by hand, then the digits are handed to
// from_chars in one piece so that the value is the correctly rounded one ("4k7" reads "4.7e3").

#include "command/frequency_reader.h"

#include <charconv>
#include <cmath>
#include <string>

#include "command/float_chars.h"

namespace tolvanek {
namespace {

struct Prefix {
  std::string_view symbol;
  int exponent;
};

// Micro as u, as the micro sign and as the Greek letter mu, each in UTF-8.
constexpr Prefix kPrefixes[] = {{"p", -12},       {"n", -9}, {"u", -6}, {"\xC2\xB5", -6},
                                {"\xCE\xBC", -6}, {"m", -3}, {"k", 3},  {"K", 3},
                                {"M", 6},         {"G", 9}};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t digitsAt(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && isDigit(text[end])) ++end;
  return end - at;
}

char lowered(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text` starts with `word` in any case.
bool startsWithAnyCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lowered(text[i]) != word[i]) return false;
  }
  return true;
}

// The prefix at the start of `text`, if any. A prefix keeps its case (m milli, M mega), but
// "meg", mega as SPICE writes it, is taken in any case and before m or M can take its first
// letter.
std::optional<Prefix> prefixAt(std::string_view text) {
  if (startsWithAnyCase(text, "meg")) return Prefix{text.substr(0, 3), 6};
  for (const Prefix& prefix : kPrefixes) {
    if (text.starts_with(prefix.symbol)) return prefix;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> readFrequency(std::string_view text) {
  constexpr std::string_view kHertz[] = {"hz"};
  return readQuantity(text, kHertz);
}

std::optional<double> readQuantity(std::string_view text, std::span<const std::string_view> units) {
  std::string number;  // what from_chars reads: sign, digits, point, exponent
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    if (text[at] == '-') number += '-';
    ++at;
  }
  const std::size_t whole = digitsAt(text, at);
  number.append(text.substr(at, whole));
  at += whole;
  int exponent = 0;
  bool prefixUsed = false;
  bool hasExponent = false;
  if (at < text.size() && text[at] == '.') {
    ++at;
    const std::size_t fraction = digitsAt(text, at);
    if (whole == 0 && fraction == 0) return std::nullopt;
    number += '.';
    number.append(text.substr(at, fraction));
    at += fraction;
  } else if (whole == 0) {
    return std::nullopt;
  } else if (const auto prefix = prefixAt(text.substr(at));
             prefix && digitsAt(text, at + prefix->symbol.size()) > 0) {
    // "4k7": the prefix stands for the decimal point.
    at += prefix->symbol.size();
    const std::size_t fraction = digitsAt(text, at);
    number += '.';
    number.append(text.substr(at, fraction));
    at += fraction;
    exponent = prefix->exponent;
    prefixUsed = true;
  }
  if (!prefixUsed && at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t end = at + 1;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    const std::size_t digits = digitsAt(text, end);
    if (digits == 0) return std::nullopt;
    number.append(text.substr(at, end + digits - at));
    at = end + digits;
    hasExponent = true;
  }
  if (at < text.size() && text[at] == ' ' && at + 1 < text.size()) ++at;
  if (!prefixUsed) {
    if (const auto prefix = prefixAt(text.substr(at))) {
      // "1e3k" is refused: one way of scaling at a time.
      if (hasExponent) return std::nullopt;
      at += prefix->symbol.size();
      exponent = prefix->exponent;
    }
  }
  // The unit in any case: "hz", "HZ".
  for (const std::string_view unit : units) {
    if (text.size() - at == unit.size() && startsWithAnyCase(text.substr(at), unit)) {
      at += unit.size();
      break;
    }
  }
  if (at != text.size()) return std::nullopt;

  // The prefix's power of ten becomes the exponent (a prefix never comes with one of its own),
  // so one rounding gives the value.
  if (exponent != 0) number += "e" + std::to_string(exponent);
  double value = 0;
  const auto [end, error] = readDouble(number.data(), number.data() + number.size(), value);
  if (error != std::errc{} || end != number.data() + number.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace tolvanek
