// A number text of a single written from the rules of the number format alone, to check the
// program's against: the exact decimal expansion by integer arithmetic (no library
// formatting), rounded to 16 significant digits on the 17th, then to 7 on the 8th (5 or more
// rounds up), trailing zeros dropped, then the fixed or the exponent form.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvanek::oracle {

// A natural number in base 10^9, least significant limb first: 13 limbs hold 5^149 * 2^24,
// the largest a single's expansion needs (and 2^104 * 2^24).
struct Limbs {
  std::array<std::uint32_t, 14> limb{};
  std::size_t size = 1;
};
constexpr std::uint64_t kLimbBase = 1'000'000'000;

inline void multiplyBy(Limbs& number, std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < number.size; ++i) {
    const std::uint64_t product = number.limb[i] * factor + carry;
    number.limb[i] = static_cast<std::uint32_t>(product % kLimbBase);
    carry = product / kLimbBase;
  }
  while (carry > 0) {
    number.limb[number.size++] = static_cast<std::uint32_t>(carry % kLimbBase);
    carry /= kLimbBase;
  }
}

// 5^k and 2^k for every k a single's expansion needs (5^149 for the smallest, 2^104 for the
// largest).
inline const std::vector<Limbs>& powersOf(int base) {
  static const auto make = [](int b, int count) {
    std::vector<Limbs> powers(1);
    powers[0].limb[0] = 1;
    for (int k = 1; k < count; ++k) {
      powers.push_back(powers.back());
      multiplyBy(powers.back(), static_cast<std::uint64_t>(b));
    }
    return powers;
  };
  static const std::vector<Limbs> fives = make(5, 150);
  static const std::vector<Limbs> twos = make(2, 105);
  return base == 5 ? fives : twos;
}

// The decimal digits of a number, most significant first, without leading zeros.
inline std::string digitsOf(const Limbs& number) {
  char text[14 * 9];
  std::size_t length = 0;
  for (std::size_t i = number.size; i-- > 0;) {
    std::uint32_t value = number.limb[i];
    for (std::size_t d = 9; d-- > 0; value /= 10)
      text[length + d] = static_cast<char>('0' + value % 10);
    length += 9;
  }
  std::size_t first = 0;
  while (first + 1 < length && text[first] == '0') ++first;
  return std::string(text + first, length - first);
}

// Rounds `digits` to `count` digits on the next one; a carry out of the first adds a digit in
// front, which the caller sees as a longer string.
inline void roundTo(std::string& digits, std::size_t count) {
  if (digits.size() <= count) return;
  const bool up = digits[count] >= '5';
  digits.resize(count);
  std::size_t i = count;
  while (up && i > 0) {
    if (digits[i - 1] == '9') {
      digits[--i] = '0';
    } else {
      ++digits[i - 1];
      return;
    }
  }
  if (up) digits.insert(digits.begin(), '1');
}

// The printed text of a finite single; nothing for NaN and the infinities, which the rules
// leave out.
inline std::optional<std::string> numberTextOf(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const int field = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (field == 0xFF) return std::nullopt;
  if (field == 0 && fraction == 0) return std::string(" 0 ");
  // value = mantissa * 2^exponent
  const std::uint64_t mantissa = field == 0 ? fraction : fraction | 0x800000u;
  const int exponent = (field == 0 ? 1 : field) - 150;
  // = whole * 10^-places, exactly
  Limbs whole = exponent >= 0 ? powersOf(2)[static_cast<std::size_t>(exponent)]
                              : powersOf(5)[static_cast<std::size_t>(-exponent)];
  multiplyBy(whole, mantissa);
  const int places = exponent >= 0 ? 0 : -exponent;

  std::string digits = digitsOf(whole);
  int last = -places;  // the power of ten of the last digit, as digits are dropped at the end
  const auto keep = [&](std::size_t count) {
    if (digits.size() <= count) return;
    const std::size_t before = digits.size();
    roundTo(digits, count);
    last += static_cast<int>(before) - static_cast<int>(count);
    if (digits.size() > count) {  // the carry made 10...0: one digit more, of a higher power
      digits.pop_back();
      ++last;
    }
  };
  keep(16);
  keep(7);
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++last;
  }
  const int n = static_cast<int>(digits.size());
  const int k = last + n;  // digits before the decimal point
  std::string body;
  if (last >= -7 && k <= 7) {
    if (k <= 0) {
      body = "." + std::string(static_cast<std::size_t>(-k), '0') + digits;
    } else if (k < n) {
      body = digits.substr(0, static_cast<std::size_t>(k)) + "." +
             digits.substr(static_cast<std::size_t>(k));
    } else {
      body = digits + std::string(static_cast<std::size_t>(k - n), '0');
    }
  } else {
    const int power = k - 1;
    const int size = power < 0 ? -power : power;
    body = digits.substr(0, 1) + (n > 1 ? "." + digits.substr(1) : "") + (power < 0 ? "E-" : "E+") +
           (size < 10 ? "0" : "") + std::to_string(size);
  }
  return (negative ? "-" : " ") + body + " ";
}

}  // namespace tolvanek::oracle
