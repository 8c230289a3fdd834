// The window's keyboard: SDL key presses and typed text as the line editor's keys.

#include "platform/window/window_keys.h"

#include <gtest/gtest.h>

namespace tolvanek {
namespace {

struct KeyDownCase {
  SDL_Keycode sym;
  Uint16 mod;
  std::optional<Key> expected;
};

constexpr Uint16 kCtrl = KMOD_LCTRL;

TEST(WindowKeys, KeyPressesOfTheLineEditor) {
  const KeyDownCase cases[] = {
      {SDLK_RETURN, 0, namedKey(KeyType::enter)},
      {SDLK_KP_ENTER, KMOD_NUM, namedKey(KeyType::enter)},
      {SDLK_ESCAPE, 0, namedKey(KeyType::esc)},
      {SDLK_TAB, 0, namedKey(KeyType::tab)},
      {SDLK_BACKSPACE, 0, namedKey(KeyType::backspace)},
      {SDLK_DELETE, 0, namedKey(KeyType::del)},
      {SDLK_INSERT, 0, namedKey(KeyType::ins)},
      {SDLK_LEFT, 0, namedKey(KeyType::left)},
      {SDLK_RIGHT, KMOD_LSHIFT, namedKey(KeyType::right)},
      {SDLK_UP, 0, namedKey(KeyType::up)},
      {SDLK_DOWN, 0, namedKey(KeyType::down)},
      {SDLK_HOME, 0, namedKey(KeyType::home)},
      {SDLK_END, 0, namedKey(KeyType::end)},
      {SDLK_PAGEUP, 0, namedKey(KeyType::pageUp)},
      {SDLK_PAGEDOWN, 0, namedKey(KeyType::pageDown)},
      {SDLK_F1, 0, Key{KeyType::function, 1}},
      {SDLK_F12, kCtrl, Key{KeyType::function, 12}},
      // Ctrl combinations
      {SDLK_LEFT, kCtrl, namedKey(KeyType::ctrlLeft)},
      {SDLK_RIGHT, KMOD_RCTRL, namedKey(KeyType::ctrlRight)},
      {SDLK_HOME, kCtrl, namedKey(KeyType::ctrlHome)},
      {SDLK_END, kCtrl, namedKey(KeyType::ctrlEnd)},
      {SDLK_PAUSE, kCtrl, namedKey(KeyType::ctrlBreak)},
      {SDLK_SCROLLLOCK, kCtrl, namedKey(KeyType::ctrlBreak)},
      {SDLK_a, kCtrl, controlKey('A')},
      {SDLK_c, kCtrl | KMOD_LSHIFT, controlKey('C')},
      {SDLK_z, KMOD_RCTRL, controlKey('Z')},
      {SDLK_RETURN, kCtrl, controlKey('J')},
      {SDLK_DELETE, kCtrl, namedKey(KeyType::del)},
      // The keypad with Num Lock off is a second set of navigation keys.
      {SDLK_KP_4, 0, namedKey(KeyType::left)},
      {SDLK_KP_6, kCtrl, namedKey(KeyType::ctrlRight)},
      {SDLK_KP_7, 0, namedKey(KeyType::home)},
      {SDLK_KP_0, 0, namedKey(KeyType::ins)},
      {SDLK_KP_PERIOD, 0, namedKey(KeyType::del)},
      {SDLK_KP_4, KMOD_NUM, std::nullopt},  // Num Lock on: the digit comes as text
      // Keys that type characters come as text; keys a PC does not deliver alone are none.
      {SDLK_a, 0, std::nullopt},
      {SDLK_SPACE, 0, std::nullopt},
      {SDLK_a, kCtrl | KMOD_LALT, std::nullopt},
      {SDLK_PAUSE, 0, std::nullopt},
      {SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
      {SDLK_CAPSLOCK, 0, std::nullopt},
  };
  for (const KeyDownCase& c : cases) {
    SDL_Keysym keysym{};
    keysym.sym = c.sym;
    keysym.mod = c.mod;
    EXPECT_EQ(keyOfKeyDown(keysym), c.expected) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
  }
}

TEST(WindowKeys, TypedTextBecomesCodePage437Characters) {
  const struct {
    const char* utf8;
    std::vector<ScriptedKey> expected;
  } cases[] = {
      {"1", {characterKey('1')}},
      {"\xC3\xA9", {characterKey(130)}},  // e acute
      {"\xCE\xA9", {characterKey(234)}},  // Greek capital omega
      {"A\xE2\x82\xAC"
       "b",
       {characterKey('A'), std::nullopt, characterKey('b')}},  // euro sign
      {"\xE2\x98\xBA", {std::nullopt}},  // a face: its glyph has code 1, not a character key
      {"\xFF", {std::nullopt}},          // broken UTF-8
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(keysOfText(c.utf8), c.expected) << c.utf8;
}

}  // namespace
}  // namespace tolvanek
