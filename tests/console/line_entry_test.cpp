// The line editor of readEntry: editing keys, echo, conversion of the typed line, Redo.

#include <gtest/gtest.h>

#include "console/console.h"
#include "support/fake_platform.h"
#include "support/screen_text.h"

namespace tolvanek {
namespace {

using testing::FakePlatform;
using testing::rowText;
using testing::textAt;

// Feeds key scripts through FakePlatform to `readEntry` and checks the returned text, the bells,
// the echo and the cursor. The table covers single editing keys; the fixture tests cover what
// needs the screen, such as wrapping, scrolling, asking again and the stop by Ctrl+Break. The
// platform records a copy of the screen in `waits` when an entry starts, so its size also tells
// how often the user was asked. A script without Enter ends in `ProgramEnd`, which some tests use
// to look at the screen in mid-entry.
struct EntryCase {
  const char* name;
  const char* keys;  // a key script; the entry ends at its first Enter
  const char* result;
  int bells = 0;
};

class LineEntryKeys : public ::testing::TestWithParam<EntryCase> {};

TEST_P(LineEntryKeys, GiveTheEnteredText) {
  const EntryCase& c = GetParam();
  FakePlatform platform(c.keys);
  Console console(platform);
  console.moveCursor(10, 10);
  EXPECT_EQ(console.readEntry(""), c.result);
  EXPECT_EQ(platform.bells, c.bells);
}

// Rows without a bell count demand silence. Typing overwrites by default, so the X after a move
// shows where the cursor landed: in "one two" Ctrl+Left goes from the end to the t, giving "one
// Xwo". In the Right case the first two moves pass "ab" and the third, at the end, appends the
// blank before c. A Tab after "ab" adds six blanks to reach position 8; after eight characters it
// adds eight.
const EntryCase kEntryCases[] = {
    {"Typed", "12.5\n", "12.5"},
    {"EnterAlone", "\n", ""},
    {"BlanksOnly", "    \n", ""},
    {"BlanksAroundAreDropped", "  m  \n", "m"},
    {"BlanksInsideStay", " a b \n", "a b"},
    {"QuotedKeepsCommasAndBlanks", "\"1,000 \"\n", "1,000 "},
    {"QuoteWithoutClose", "\" x,y\n", " x,y"},
    {"QuoteAfterBlanks", "   \"ab\"   \n", "ab"},
    {"OverwriteIsTheDefault", "abc<Home>X\n", "Xbc"},
    {"InsertMode", "abc<Home><Ins>XY\n", "XYabc"},
    {"CtrlRTogglesInsert", "abc<Home><Ctrl+R>X<Ctrl+R>Y\n", "XYbc"},
    {"MovesSwitchInsertOff", "abc<Home><Ins><Right>X\n", "aXc"},
    {"BackspaceDeletesLeft", "abc<Backspace>d\n", "abd"},
    {"BackspaceAtStartDeletesUnderCursor", "abc<Home><Backspace>\n", "bc"},
    {"BackspaceKeepsInsertMode", "abc<Ins><Backspace>XY\n", "abXY"},
    {"CtrlHIsBackspace", "abc<Ctrl+H>\n", "ab"},
    {"DelDeletesUnderCursor", "abc<Left><Left><Del>\n", "ac"},
    {"DelAtEndDoesNothing", "abc<Del>\n", "abc"},
    {"LeftAtStartStays", "<Left>ab\n", "ab"},
    {"RightMovesAndAppendsABlankAtTheEnd", "ab<Home><Right><Right><Right>c\n", "ab c"},
    {"EndAndCtrlN", "abc<Home><End>d<Ctrl+K><Ctrl+N>e\n", "abcde"},
    {"CtrlKIsHome", "abc<Ctrl+K>X\n", "Xbc"},
    {"CtrlLeftToWordStart", "one two<Ctrl+Left>X\n", "one Xwo"},
    {"CtrlBSkipsPunctuation", "one; two..<Ctrl+B><Ctrl+B>X\n", "Xne; two.."},
    {"CtrlRightToNextWord", "one two three<Home><Ctrl+Right>X\n", "one Xwo three"},
    {"CtrlFAtLastWordGoesToEnd", "one two<Home><Ctrl+F><Ctrl+F>X\n", "one twoX"},
    {"CtrlEndDeletesToTheEnd", "abcdef<Left><Left><Left><Ctrl+End>\n", "abc"},
    {"CtrlEDeletesToTheEnd", "abcdef<Home><Right><Ctrl+E>x\n", "ax"},
    {"EscDeletesTheLine", "abc<Esc>d\n", "d"},
    {"CtrlUDeletesTheLine", "abc<Ctrl+U>\n", ""},
    {"TabToTheNextMultipleOfEight", "ab<Tab>c\n", "ab      c"},
    {"CtrlIIsTab", "abcdefgh<Ctrl+I>x\n", "abcdefgh        x"},
    {"ControlCodesAreCharacters", "<Ctrl+A><Ctrl+D><Ctrl+O><Ctrl+P><Ctrl+Q><Ctrl+S>\n",
     "\x01\x04\x0F\x10\x11\x13"},
    {"CtrlVToCtrlZ", "<Ctrl+V><Ctrl+W><Ctrl+X><Ctrl+Y><Ctrl+Z>\n", "\x16\x17\x18\x19\x1A"},
    {"IgnoredKeys", "a<F1><F12><Ctrl+J>b\n", "ab"},
    {"CtrlJSwitchesInsertOff", "abc<Home><Ins><Ctrl+J>X\n", "Xbc"},
    {"BellKeys", "a<Up><Down><PgUp><PgDn><Ctrl+Home><Ctrl+G><Ctrl+L><Ctrl+T>b\n", "ab", 8},
    {"CtrlMIsEnter", "ab<Ctrl+M>", "ab"},
    {"HighCodesAreCharacters", "\u00e9\u03a9\n", "\x82\xEA"},
    {"UnmappableCharacterRings", "a\u4e2db\n", "ab", 1},
};

// The names become part of the test names, so each must be unique and made of characters
// GoogleTest accepts there.
std::string caseName(const ::testing::TestParamInfo<EntryCase>& param) {
  return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Keys, LineEntryKeys, ::testing::ValuesIn(kEntryCases), caseName);

class LineEntryTest : public ::testing::Test {
 protected:
  FakePlatform platform;
  Console console{platform};
  ScreenModel& screen = console.screen();
};

TEST_F(LineEntryTest, PromptIsPrintedAndTypingStartsBehindIt) {
  platform.type("7\n");
  console.setColors(15, 1);
  console.moveCursor(13, 18);
  console.readEntry("Press <ENTER> to return to the MAIN MENU.");
  // An ASSERT, because the next line indexes `waits` and must not run on an empty list.
  ASSERT_EQ(platform.waits.size(), 1u);
  const ScreenModel& waiting = platform.waits[0];
  EXPECT_EQ(textAt(waiting, 13, 18, 41), "Press <ENTER> to return to the MAIN MENU.");
  EXPECT_EQ(waiting.cursorRow, 13);
  // The prompt is 41 characters long and starts in column 18, so typing starts in column 18 + 41 =
  // 59.
  EXPECT_EQ(waiting.cursorColumn, 59);
  EXPECT_EQ(waiting.cursorShape, CursorShape::underline);
  EXPECT_EQ(textAt(screen, 13, 59, 1), "7");
  EXPECT_EQ(screen.cell(13, 59).attribute, makeAttribute(15, 1));
  EXPECT_EQ(screen.cursorShape, CursorShape::hidden);
  EXPECT_EQ(screen.cursorRow, 14);  // Enter ends the line
  EXPECT_EQ(screen.cursorColumn, 1);
}

TEST_F(LineEntryTest, InsertModeShowsTheHalfBlockCursor) {
  // The script has no Enter, so the entry ends by the exception while insert mode is still on.
  platform.type("<Ins>");
  console.moveCursor(3, 3);
  EXPECT_THROW(console.readEntry(""), ProgramEnd);
  // Only the entry start is recorded; the cursor shape during entry is in the screen model.
  EXPECT_EQ(screen.cursorShape, CursorShape::halfBlock);
}

TEST_F(LineEntryTest, EchoWrapsOntoTheNextRowAndDeletionRedraws) {
  // From column 75, a to f fill the row and g to j go to row 6. Deleting a and b pulls g and h
  // back up, and the two cells freed behind "ij" must be blanked.
  platform.type("abcdefghij<Home><Del><Del>\n");
  console.moveCursor(5, 75);
  EXPECT_EQ(console.readEntry(""), "cdefghij");
  EXPECT_EQ(textAt(screen, 5, 75, 6), "cdefgh");
  EXPECT_EQ(textAt(screen, 6, 1, 4), "ij  ");
  // The line ends on row 6 although the cursor was at its start on row 5, so Enter goes on to row
  // 7.
  EXPECT_EQ(screen.cursorRow, 7);
}

TEST_F(LineEntryTest, EchoWrappingOnRowTwentyFourScrollsTheLineWithTheScreen) {
  platform.type("abcdefghij<Home>X\n");
  console.moveCursor(23, 1);
  console.putText("above");
  // Columns 76 to 80 take "abcde"; the f needs a new row below the last scrolling one.
  console.moveCursor(24, 76);
  EXPECT_EQ(console.readEntry(""), "Xbcdefghij");
  // Two scrolls: the wrap of the echo, then the line end of Enter. The start of the line
  // moved up with the screen, so the edit at Home landed on the right cell.
  EXPECT_EQ(textAt(screen, 21, 1, 5), "above");
  EXPECT_EQ(textAt(screen, 22, 76, 5), "Xbcde");
  EXPECT_EQ(textAt(screen, 23, 1, 5), "fghij");
}

TEST_F(LineEntryTest, TwoHundredFiftyFiveCharactersAtMost) {
  // The 256th character is refused with a bell and the entry goes on, so Enter still returns the
  // first 255.
  platform.type(std::string(256, 'x') + "\n");
  console.moveCursor(1, 1);
  EXPECT_EQ(console.readEntry(""), std::string(255, 'x'));
  EXPECT_EQ(platform.bells, 1);
}

TEST_F(LineEntryTest, OverwritingAFullLineIsAllowedButInsertingRings) {
  platform.type(std::string(255, 'x') + "<Home>y<Ins>z<End><Right>\n");
  console.moveCursor(1, 1);
  EXPECT_EQ(console.readEntry(""), "y" + std::string(254, 'x'));
  EXPECT_EQ(platform.bells, 2);  // the inserted z, and the blank Right appends at the end
}

TEST_F(LineEntryTest, CommaAsksAgainAfterRedoFromStart) {
  // A comma outside quotes makes the whole line invalid; nothing of "1,000" is returned.
  platform.type("1,000\n42\n");
  console.moveCursor(10, 20);
  EXPECT_EQ(console.readEntry("? "), "42");
  EXPECT_EQ(textAt(screen, 10, 20, 7), "? 1,000");
  // Enter moves to row 11, the message follows after an empty row, and the prompt is printed again
  // on row 13 from column 1, not from the column of the first one.
  EXPECT_EQ(rowText(screen, 11), "");
  EXPECT_EQ(rowText(screen, 12), "Redo from start");
  EXPECT_EQ(rowText(screen, 13), "? 42");
  ASSERT_EQ(platform.waits.size(), 2u);  // the entry started twice
  EXPECT_EQ(platform.waits[1].cursorRow, 13);
  EXPECT_EQ(platform.waits[1].cursorColumn, 3);
}

TEST_F(LineEntryTest, AnythingButBlanksAfterTheClosingQuoteAsksAgain) {
  // The first two lines have a letter and a comma behind the closing quote and are refused; the
  // third has only blanks there and is accepted. That makes three entry starts.
  platform.type("\"ab\" c\n\"ab\" ,\n\"ab\"  \n");
  console.moveCursor(1, 1);
  EXPECT_EQ(console.readEntry(""), "ab");
  EXPECT_EQ(platform.waits.size(), 3u);
}

TEST_F(LineEntryTest, CtrlBreakStopsWithStatusZero) {
  for (const char* key : {"<Ctrl+C>", "<Ctrl+Break>"}) {
    // Each key gets its own platform and console, because a stop ends the session. The x behind
    // the key answers the wait that follows the stop.
    FakePlatform stopPlatform(std::string("12") + key + "x");
    Console stopConsole(stopPlatform);
    stopConsole.moveCursor(5, 10);
    try {
      stopConsole.readEntry("");
      FAIL() << "no stop";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 0);
      EXPECT_TRUE(end.errorLine.empty());
    }
    const ScreenModel& screen2 = stopConsole.screen();
    // The mark continues the typed text on its row; the prompt takes the next row and leaves the
    // cursor on the one after.
    EXPECT_EQ(textAt(screen2, 5, 10, 9), "12*Break*") << key;
    EXPECT_EQ(rowText(screen2, 6), "Hit any key to return to system") << key;
    EXPECT_EQ(screen2.cursorRow, 7);
    EXPECT_EQ(stopPlatform.errorKeyWaits, 1);
    EXPECT_TRUE(stopPlatform.keys.empty());  // the key of the wait was taken
  }
}

TEST(LineEntryBreak, BreakStandsBehindTheTypedText) {
  struct Case {
    const char* keys;
    const char* row;
  };
  // Home leaves the cursor on the a, yet the mark goes behind the d and overwrites nothing. After
  // Backspace or Esc it stands behind what is left of the line.
  for (const Case& c : {Case{"abcd<Home><Ctrl+C>x", "abcd*Break*"},
                        Case{"12345<Backspace><Backspace><Ctrl+C>x", "123*Break*"},
                        Case{"12345<Esc><Ctrl+C>x", "*Break*"}}) {
    FakePlatform platform(c.keys);
    Console console(platform);
    console.moveCursor(2, 1);
    EXPECT_THROW(console.readEntry(""), ProgramEnd);
    EXPECT_EQ(rowText(console.screen(), 2), c.row) << c.keys;
  }
}

TEST_F(LineEntryTest, TabThatWouldMakeTheLineTooLongIsDroppedWhole) {
  // 250 characters: a Tab would add 6 blanks, one more than the line may take.
  platform.type(std::string(250, 'x') + "<Tab>y\n" + std::string(255, 'x') + "<Home><Tab>\n");
  console.moveCursor(1, 1);
  // The refused Tab leaves 250 characters and adds no partial blanks, so y becomes the 251st.
  EXPECT_EQ(console.readEntry(""), std::string(250, 'x') + "y");
  EXPECT_EQ(platform.bells, 1);
  // Overwriting the start of a full line makes it no longer: taken whole.
  EXPECT_EQ(console.readEntry(""), std::string(247, 'x'));
  // The count runs over both entries, so 1 means the second one did not ring.
  EXPECT_EQ(platform.bells, 1);
}

TEST(LineEntryCursor, SameLineSamePlaceAtTheWrap) {
  // From column 52, the 29th character lands in column 80 and the 30th on the next row.
  struct Case {
    const char* name;
    std::string keys;
    int row, column;
  };
  // Column 81 means that the row is full but the line has not wrapped yet. Deleting the 30th
  // character gives the same line as typing 29 and so the same cursor. After Left the 30th
  // character still exists, and the cursor stands on it at the start of row 12.
  for (const Case& c : {Case{"29 typed", std::string(29, 'x'), 11, 81},
                        Case{"30 typed, Backspace", std::string(30, 'x') + "<Backspace>", 11, 81},
                        Case{"30 typed, Left", std::string(30, 'x') + "<Left>", 12, 1},
                        Case{"30 typed", std::string(30, 'x'), 12, 2}}) {
    FakePlatform platform(c.keys);
    Console console(platform);
    console.moveCursor(11, 52);
    EXPECT_THROW(console.readEntry(""), ProgramEnd);  // the keys run out at the next wait
    EXPECT_EQ(console.screen().cursorRow, c.row) << c.name;
    EXPECT_EQ(console.screen().cursorColumn, c.column) << c.name;
  }
}

TEST_F(LineEntryTest, RedirectedBreakNeitherPromptsNorWaits) {
  platform.isRedirected = true;
  // No key follows the break: a redirected stop takes none, and `errorKeyWaits` stays 0.
  platform.type("<Ctrl+C>");
  console.moveCursor(2, 1);
  EXPECT_THROW(console.readEntry(""), ProgramEnd);
  EXPECT_EQ(rowText(screen, 2), "*Break*");
  EXPECT_EQ(rowText(screen, 3), "");
  EXPECT_EQ(platform.errorKeyWaits, 0);
}

}  // namespace
}  // namespace tolvanek
