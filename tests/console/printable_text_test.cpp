// Texts quoted in messages: control characters and broken UTF-8 escaped, everything else kept.

#include "console/printable_text.h"

#include <gtest/gtest.h>

namespace tolvanek {
namespace {

TEST(PrintableText, EscapesWhatATerminalWouldObey) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> cases[] = {
      {"4k7x", "4k7x"},
      {"", ""},
      {"a\nb", "a\\nb"},
      {"a\r\n", "a\\r\\n"},
      {"\tx", "\\tx"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {"nul\0here"s, "nul\\x00here"},
      {"\x7f", "\\x7f"},
      {"C:\\TOLVANEK\\1RESARY.DAT", "C:\\TOLVANEK\\1RESARY.DAT"},  // backslashes stay
      {"8.2 k\u03A9, 1 \u00B5F, \u20AC, \U0001F600", "8.2 k\u03A9, 1 \u00B5F, \u20AC, \U0001F600"},
      {"\xC2\x9B"
       "2J",
       "\\xc2\\x9b2J"},  // C1 CSI as UTF-8
      {"\x9b"
       "2J",
       "\\x9b2J"},                          // C1 CSI as a lone byte
      {"caf\xE9", "caf\\xe9"},              // Latin-1, not UTF-8
      {"\xC0\xAF", "\\xc0\\xaf"},           // an overlong "/"
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},  // a surrogate
      {"\xE2\x82", "\\xe2\\x82"},           // cut short
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(printableText(text), shown) << shown;
    EXPECT_EQ(printableText(shown), shown) << "a second pass changes nothing: " << shown;
  }
  EXPECT_EQ(quotedText("a\nb"), "\"a\\nb\"");
}

}  // namespace
}  // namespace tolvanek
