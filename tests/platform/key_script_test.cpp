// Key scripts: characters, line feeds, named keys and their errors.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/key_names.h"

namespace tolvanek {
namespace {

TEST(KeyScriptTest, CharactersAndNamedKeys) {
  // Script text is read left to right, so in <<<Enter> the first two signs make a literal < and
  // the third opens the name. The line feed after it is a second Enter, and the two bytes C3 A9
  // become the single code 130.
  const std::vector<ScriptedKey> keys =
      parseKeyScript("a\xC3\xA9<<<Enter>\n<Ctrl+Left><F12><Ctrl+Z><Ctrl+Break>\t");
  const std::vector<ScriptedKey> expected = {
      characterKey('a'),
      characterKey(130),  // é
      characterKey('<'),
      namedKey(KeyType::enter),
      namedKey(KeyType::enter),
      namedKey(KeyType::ctrlLeft),
      Key{KeyType::function, 12},
      controlKey('Z'),
      namedKey(KeyType::ctrlBreak),
      namedKey(KeyType::tab),
  };
  EXPECT_EQ(keys, expected);
}

TEST(KeyScriptTest, EveryNameReadsBackAsItsScript) {
  // Each name must be in the exact spelling scriptOf gives back. Ctrl+M must stay apart from
  // Enter, although both are character 13 in ASCII.
  const char* names[] = {"Enter", "Esc",   "Tab",       "Backspace",  "Del",       "Ins",
                         "Left",  "Right", "Up",        "Down",       "Home",      "End",
                         "PgUp",  "PgDn",  "Ctrl+Left", "Ctrl+Right", "Ctrl+Home", "Ctrl+End",
                         "F1",    "F10",   "Ctrl+A",    "Ctrl+M",     "Ctrl+Break"};
  for (const char* name : names) {
    // The assertion on the result has to come before the dereference below, since an unknown name
    // gives an empty one.
    const auto key = keyOfName(name);
    ASSERT_TRUE(key) << name;
    EXPECT_EQ(scriptOf(*key), std::string("<") + name + ">");
  }
}

TEST(KeyScriptTest, CharactersWithoutACodeRingInsteadOfTyping) {
  // Five bytes give three entries: the three-byte character is one empty key, not three, and 01 is
  // another.
  const std::vector<ScriptedKey> keys = parseKeyScript("\xE4\xB8\xAD\x01x");
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_FALSE(keys[0]);
  EXPECT_FALSE(keys[1]);  // a control character is no key press of a character
  EXPECT_EQ(keys[2], characterKey('x'));
}

TEST(KeyScriptTest, CarriageReturnsOfCrLfAreSkipped) {
  EXPECT_EQ(parseKeyScript("1\r\n"),
            (std::vector<ScriptedKey>{characterKey('1'), namedKey(KeyType::enter)}));
}

TEST(KeyScriptTest, MalformedScriptsAreRejected) {
  // Function keys run from 1 to 12 without a leading zero, and names match by case and without
  // spaces. The last three are bad UTF-8: a lead byte with nothing after it, a byte that UTF-8
  // never uses, and an overlong zero.
  for (const char* script : {"<Enter", "<F13>", "<F0>", "<F01>", "<Ctrl+a>", "<Ctrl+>", "<>",
                             "< Enter>", "<enter>", "\xC3", "\xFF", "\xC0\x80"}) {
    EXPECT_THROW(parseKeyScript(script), KeyScriptError) << script;
  }
}

TEST(KeyScriptTest, StreamIsReadOnlyAsFarAsKeysAreTaken) {
  // An endless script: a reader that read it whole first would never return.
  std::size_t delivered = 0;
  std::size_t taken = 0;
  KeyScriptReader endless([&delivered](char* buffer, std::size_t size) {
    static const std::string_view kPattern = "ab<Enter>";
    // Counting from delivered keeps the pattern unbroken across reads of whatever size.
    for (std::size_t i = 0; i < size; ++i) buffer[i] = kPattern[(delivered + i) % kPattern.size()];
    delivered += size;
    return size;
  });
  for (; taken < 300'000; ++taken) ASSERT_TRUE(endless.next().has_value());
  // 300,000 keys are 900,000 bytes of script: read in small pieces, never far ahead.
  EXPECT_LE(delivered, 900'000u + 2 * 4096u);
  // 300,000 is a multiple of three, so the pattern starts over at a.
  EXPECT_EQ(endless.next(), ScriptedKey(characterKey('a')));
}

TEST(KeyScriptTest, StreamNamesTheByteOfAMalformedPieceAcrossReads) {
  // One byte a read: names and UTF-8 characters are put together across reads.
  const std::string script = "\xC3\xA9<Enter><Ctrl+Left>x<Bogus>";
  std::size_t at = 0;
  KeyScriptReader reader([&](char* buffer, std::size_t size) -> std::size_t {
    // Returning 0 tells the reader that the script has ended.
    if (size == 0 || at == script.size()) return 0;
    buffer[0] = script[at++];
    return 1;
  });
  EXPECT_EQ(reader.next(), ScriptedKey(characterKey(0x82)));
  EXPECT_EQ(reader.next(), ScriptedKey(namedKey(KeyType::enter)));
  EXPECT_EQ(reader.next(), ScriptedKey(namedKey(KeyType::ctrlLeft)));
  EXPECT_EQ(reader.next(), ScriptedKey(characterKey('x')));
  try {
    reader.next();
    ADD_FAILURE() << "no error";
  } catch (const KeyScriptError& error) {
    // The pieces before it take 2 + 7 + 11 + 1 = 21 bytes, so the name opens at byte 22, counted
    // from 1.
    EXPECT_STREQ(error.what(), "malformed key name <Bogus> at byte 22 (write << for a literal <)");
  }
}

TEST(KeyScriptTest, CommentLinesAreNoKeysAndLinesAreCounted) {
  const std::string script = "<# the title\n\n<# the menu: low pass\n1\n<Ctrl+C><#x>\n";
  std::size_t at = 0;
  KeyScriptReader reader([&](char* buffer, std::size_t size) {
    const std::size_t count = std::min(size, script.size() - at);
    std::copy_n(script.data() + at, count, buffer);
    at += count;
    return count;
  });
  EXPECT_EQ(reader.lineOfLastKey(), 0);
  EXPECT_EQ(reader.next(), ScriptedKey(namedKey(KeyType::enter)));
  EXPECT_EQ(reader.lineOfLastKey(), 2);
  EXPECT_EQ(reader.next(), ScriptedKey(characterKey('1')));
  EXPECT_EQ(reader.lineOfLastKey(), 4);
  EXPECT_EQ(reader.next(), ScriptedKey(namedKey(KeyType::enter)));
  // A line feed belongs to the line it ends.
  EXPECT_EQ(reader.lineOfLastKey(), 4);
  EXPECT_EQ(reader.next(), ScriptedKey(controlKey('C')));
  EXPECT_EQ(reader.lineOfLastKey(), 5);
  EXPECT_THROW(reader.next(), KeyScriptError);  // a comment only begins a line
  // The doubled < keeps its meaning at the start of a line, so <<# types two characters and opens
  // no comment.
  EXPECT_EQ(parseKeyScript("<#\n<# two\r\n<<#"),
            (std::vector<ScriptedKey>{characterKey('<'), characterKey('#')}));
}

}  // namespace
}  // namespace tolvanek
