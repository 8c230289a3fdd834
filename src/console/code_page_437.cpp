/*
 * Translates between one-byte character codes and Unicode through a single 256-entry table built
 * at compile time. Going from code to character is an index into that table; the way back searches
 * the same table and then a short alias list, so there is no second table to keep in step. The
 * lookup for typed characters narrows that search's result, and the UTF-8 text of a code is made
 * by encoding its table entry.
 */
#include "console/code_page_437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tolvanek {
namespace {

// What each code shows. 1-31 and 127 are the graphic symbols a PC screen shows for them;
// 128-255 follow the published code page 437 table. Code 0 shows as a blank.
constexpr std::array<char32_t, 256> kUnicode = [] {
  std::array<char32_t, 256> table{};
  constexpr char32_t low[32] = {
      U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
      U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
      U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
      U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};
  constexpr char32_t high[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
      0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
      0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
      0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
      0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
      0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
      0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
      0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
      0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
      0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
  };
  for (int code = 0; code < 32; ++code) table[code] = low[code];
  // These codes equal their Unicode values. The shortcut at the top of codeOf relies on that and
  // never consults the table for them.
  for (int code = 32; code < 127; ++code) table[code] = static_cast<char32_t>(code);
  table[127] = U'\u2302';
  // The upper half is indexed from 0, so code 0xE1 (225) takes high[97], the sharp s U+00DF.
  for (int code = 128; code < 256; ++code) table[code] = high[code - 128];
  return table;
}();

// Characters people type for a code whose own character is a look-alike.
constexpr std::pair<char32_t, std::uint8_t> kAliases[] = {
    {U'\u03B2', 0xE1},  // Greek beta for sharp s
    {U'\u2126', 0xEA},  // ohm sign for capital omega
    {U'\u03BC', 0xE6},  // Greek mu for micro sign
    {U'\u2211', 0xE4},  // n-ary summation for capital sigma
};

}  // namespace

char32_t unicodeOf(std::uint8_t code) {
  return kUnicode[code];
}

std::optional<std::uint8_t> codeOf(char32_t character) {
  if (character >= 32 && character < 127) return static_cast<std::uint8_t>(character);
  // The search starts at 1 because code 0 also holds a blank: a space has already been answered
  // with 32, and code 0 is never returned.
  for (int code = 1; code < 256; ++code) {
    if (code >= 32 && code < 127) continue;
    if (kUnicode[code] == character) return static_cast<std::uint8_t>(code);
  }
  // Reached only when no code shows the character itself. The result need not convert back: Greek
  // mu U+03BC gives 0xE6, which unicodeOf turns into the micro sign U+00B5.
  for (const auto& [alias, code] : kAliases) {
    if (alias == character) return code;
  }
  return std::nullopt;
}

void appendUtf8(std::string& out, char32_t character) {
  const auto c = static_cast<std::uint32_t>(character);
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Four bits go into the lead byte and six into each of the two that follow: U+2502 becomes E2
    // 94 82.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string utf8Of(std::uint8_t code) {
  std::string out;
  appendUtf8(out, unicodeOf(code));
  return out;
}

std::optional<std::uint8_t> typedCodeOf(char32_t character) {
  if (character < 32) return std::nullopt;
  const std::optional<std::uint8_t> code = codeOf(character);
  // Symbols shown by the low codes are found by codeOf but refused here: U+2665 yields 3 and is
  // dropped, while U+2302 yields 127 and passes.
  if (!code || *code < 32) return std::nullopt;
  return code;
}

}  // namespace tolvanek
