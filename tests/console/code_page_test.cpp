// Code page 437 characters and their glyphs.

#include <gtest/gtest.h>

#include <set>

#include "console/code_page_437.h"
#include "console/glyphs.h"

namespace tolvanek {
namespace {

// Checks the code page 437 mapping in both directions and the glyphs indexed by the same codes.
// unicodeOf and codeOf must undo each other for codes 1 to 255, chosen characters are pinned by
// value, and glyphs are checked by their row bytes, where 0xFF is a full row.
TEST(CodePageTest, EveryCodeShowsItsOwnCharacterAndReadsBack) {
  std::set<char32_t> seen;
  // Starts at 1 because code 0 shows a blank, as code 32 does, and would count as a repeat.
  for (int code = 1; code < 256; ++code) {
    const char32_t character = unicodeOf(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(seen.insert(character).second) << "code " << code << " repeats a character";
    EXPECT_EQ(codeOf(character), code) << code;
  }
}

TEST(CodePageTest, CharactersThePanelsAndFramesUse) {
  const std::pair<std::uint8_t, char32_t> cases[] = {
      {0, U' '},        {1, U'\u263A'},   {127, U'\u2302'}, {130, U'\u00E9'}, {186, U'\u2551'},
      {187, U'\u2557'}, {188, U'\u255D'}, {200, U'\u255A'}, {201, U'\u2554'}, {205, U'\u2550'},
      {219, U'\u2588'}, {234, U'\u03A9'}, {255, U'\u00A0'},
  };
  // The plus widens the code to int, so a failure prints a number, not a raw character.
  for (const auto& [code, character] : cases) EXPECT_EQ(unicodeOf(code), character) << +code;
  EXPECT_EQ(codeOf(U'\u2126'), 234);  // the ohm sign types the omega
  EXPECT_FALSE(codeOf(U'\u4E2D'));
  EXPECT_EQ(utf8Of(205), "\xE2\x95\x90");
}

TEST(CodePageTest, GlyphsComeFromTheFontAndCodeZeroIsBlank) {
  EXPECT_EQ(kGlyphs[0], Glyph{});
  EXPECT_EQ(kGlyphs[32], Glyph{});
  Glyph full;
  full.fill(0xFF);
  EXPECT_EQ(kGlyphs[219], full);
  for (int code = 33; code < 256; ++code) {
    if (code == 255) continue;  // the no-break space
    EXPECT_NE(kGlyphs[code], Glyph{}) << code;
  }
  // The double horizontal line: two rows of full width, nothing else.
  int fullRows = 0;
  // Each comparison adds 1 or 0, so the sum counts the full rows.
  for (std::uint8_t row : kGlyphs[205]) fullRows += row == 0xFF;
  EXPECT_EQ(fullRows, 2);
}

}  // namespace
}  // namespace tolvanek
