// Key scripts: characters, line feeds, named keys and their errors.

#include <gtest/gtest.h>

#include "platform/key_names.h"

namespace tolvanek {
namespace {

TEST(KeyScriptTest, CharactersAndNamedKeys) {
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
  const char* names[] = {"Enter", "Esc",   "Tab",       "Backspace",  "Del",       "Ins",
                         "Left",  "Right", "Up",        "Down",       "Home",      "End",
                         "PgUp",  "PgDn",  "Ctrl+Left", "Ctrl+Right", "Ctrl+Home", "Ctrl+End",
                         "F1",    "F10",   "Ctrl+A",    "Ctrl+M",     "Ctrl+Break"};
  for (const char* name : names) {
    const auto key = keyOfName(name);
    ASSERT_TRUE(key) << name;
    EXPECT_EQ(scriptOf(*key), std::string("<") + name + ">");
  }
}

TEST(KeyScriptTest, CharactersWithoutACodeRingInsteadOfTyping) {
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
  for (const char* script : {"<Enter", "<F13>", "<F0>", "<F01>", "<Ctrl+a>", "<Ctrl+>", "<>",
                             "< Enter>", "<enter>", "\xC3", "\xFF", "\xC0\x80"}) {
    EXPECT_THROW(parseKeyScript(script), KeyScriptError) << script;
  }
}

}  // namespace
}  // namespace tolvanek
