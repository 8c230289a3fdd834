// The page's keyboard: the browser's key names and modifiers as the line editor's keys, and
// the keys left to the browser.

#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvanek {
namespace {

// Runs keyOfBrowserKey over one table of browser key names and modifiers and compares each answer
// with the expected one. An answer has two levels: an empty outer optional leaves the key to the
// browser, and a filled one takes it for the line editor, with or without a key inside. The
// modifier sets below feed the table, small helpers in the test build the three kinds of answer,
// and describe labels a case that fails.
constexpr BrowserModifiers kNone{};
constexpr BrowserModifiers kCtrl{true, false, false};
constexpr BrowserModifiers kAlt{false, true, false};
constexpr BrowserModifiers kAltGr{true, true, false};  // as some systems report AltGr
constexpr BrowserModifiers kMeta{false, false, true};
// The sets are filled by position, here with shift as the fourth value, so reordering the fields
// of BrowserModifiers would silently change what each set means.
constexpr BrowserModifiers kCtrlShift{true, false, false, true};

struct BrowserKeyCase {
  std::string key;
  BrowserModifiers modifiers;
  std::optional<ScriptedKey> expected;  // nothing: the browser's
};

// Appends a word for each modifier that is set, so "A" with kCtrlShift is reported as "A ctrl
// shift".
std::string describe(const BrowserKeyCase& c) {
  return c.key + (c.modifiers.ctrl ? " ctrl" : "") + (c.modifiers.alt ? " alt" : "") +
         (c.modifiers.meta ? " meta" : "") + (c.modifiers.shift ? " shift" : "");
}

TEST(WebKeys, BrowserKeysAsTheLineEditorsKeys) {
  const std::optional<ScriptedKey> browsers;
  // Filled outside but empty inside: the key is taken, yet no character stands for it. It needs
  // std::in_place, since std::nullopt here would empty the outer level and make it equal to
  // browsers.
  const std::optional<ScriptedKey> rings{std::in_place};
  auto key = [](Key k) { return std::optional<ScriptedKey>(ScriptedKey(k)); };
  // Ctrl and Alt together count as typing, so the AltGr case expects a character where Ctrl alone
  // with a letter expects a control key.
  const BrowserKeyCase cases[] = {
      {"Enter", kNone, key(namedKey(KeyType::enter))},
      {"Escape", kNone, key(namedKey(KeyType::esc))},
      {"Tab", kNone, key(namedKey(KeyType::tab))},
      {"Backspace", kNone, key(namedKey(KeyType::backspace))},
      {"Delete", kNone, key(namedKey(KeyType::del))},
      {"Insert", kNone, key(namedKey(KeyType::ins))},
      {"ArrowLeft", kNone, key(namedKey(KeyType::left))},
      {"ArrowRight", kNone, key(namedKey(KeyType::right))},
      {"ArrowUp", kNone, key(namedKey(KeyType::up))},
      {"ArrowDown", kNone, key(namedKey(KeyType::down))},
      {"Home", kNone, key(namedKey(KeyType::home))},
      {"End", kNone, key(namedKey(KeyType::end))},
      {"PageUp", kNone, key(namedKey(KeyType::pageUp))},
      {"PageDown", kNone, key(namedKey(KeyType::pageDown))},
      // the PC's Ctrl forms, and Ctrl with a key that has none
      {"ArrowLeft", kCtrl, key(namedKey(KeyType::ctrlLeft))},
      {"ArrowRight", kCtrl, key(namedKey(KeyType::ctrlRight))},
      {"Home", kCtrl, key(namedKey(KeyType::ctrlHome))},
      {"End", kCtrl, key(namedKey(KeyType::ctrlEnd))},
      {"Enter", kCtrl, key(controlKey('J'))},
      {"ArrowUp", kCtrl, key(namedKey(KeyType::up))},
      {"c", kCtrl, key(controlKey('C'))},
      {"Z", kCtrl, key(controlKey('Z'))},
      {"A", kCtrlShift, key(controlKey('A'))},
      {"Pause", kCtrl, key(namedKey(KeyType::ctrlBreak))},
      {"Cancel", kCtrl, key(namedKey(KeyType::ctrlBreak))},
      {"ScrollLock", kCtrl, key(namedKey(KeyType::ctrlBreak))},
      // typed characters in code page 437, and ones it lacks
      {"a", kNone, key(characterKey('a'))},
      {" ", kNone, key(characterKey(' '))},
      {"<", kNone, key(characterKey('<'))},
      {"\u00e9", kNone, key(characterKey(130))},
      {"\u00b5", kAltGr, key(characterKey(230))},
      {"\u20ac", kNone, rings},
      {"\U0001F600", kNone, rings},
      // the browser's own keys
      {"F1", kNone, browsers},
      {"F5", kNone, browsers},
      {"Pause", kNone, browsers},
      {"+", kCtrl, browsers},
      {"0", kCtrl, browsers},
      {"ArrowLeft", kAlt, browsers},
      {"f", kAlt, browsers},
      {"c", kMeta, browsers},
      {"V", kCtrlShift, browsers},  // paste: the page types the text
      {"Dead", kNone, browsers},
      {"Shift", kNone, browsers},
      {"Unidentified", kNone, browsers},
      {"", kNone, browsers},
      {"\xff", kNone, browsers},
  };
  for (const BrowserKeyCase& c : cases) {
    // EXPECT rather than ASSERT, so one wrong key does not hide the cases after it.
    EXPECT_EQ(keyOfBrowserKey(c.key, c.modifiers), c.expected) << describe(c);
  }
}

}  // namespace
}  // namespace tolvanek
