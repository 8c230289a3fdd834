#include "platform/window/window_keys.h"

#include <string_view>

#include "console/code_page_437.h"

namespace tolvanek {
namespace {

// The keypad with Num Lock off: its keys are the navigation keys printed on them.
SDL_Keycode keypadNavigation(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_KP_0:
      return SDLK_INSERT;
    case SDLK_KP_PERIOD:
      return SDLK_DELETE;
    case SDLK_KP_1:
      return SDLK_END;
    case SDLK_KP_2:
      return SDLK_DOWN;
    case SDLK_KP_3:
      return SDLK_PAGEDOWN;
    case SDLK_KP_4:
      return SDLK_LEFT;
    case SDLK_KP_6:
      return SDLK_RIGHT;
    case SDLK_KP_7:
      return SDLK_HOME;
    case SDLK_KP_8:
      return SDLK_UP;
    case SDLK_KP_9:
      return SDLK_PAGEUP;
    default:
      return sym;
  }
}

// A key without Ctrl, or with Ctrl where the PC has no Ctrl form of its own.
std::optional<KeyType> plainKeyType(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyType::enter;
    case SDLK_ESCAPE:
      return KeyType::esc;
    case SDLK_TAB:
      return KeyType::tab;
    case SDLK_BACKSPACE:
      return KeyType::backspace;
    case SDLK_DELETE:
      return KeyType::del;
    case SDLK_INSERT:
      return KeyType::ins;
    case SDLK_LEFT:
      return KeyType::left;
    case SDLK_RIGHT:
      return KeyType::right;
    case SDLK_UP:
      return KeyType::up;
    case SDLK_DOWN:
      return KeyType::down;
    case SDLK_HOME:
      return KeyType::home;
    case SDLK_END:
      return KeyType::end;
    case SDLK_PAGEUP:
      return KeyType::pageUp;
    case SDLK_PAGEDOWN:
      return KeyType::pageDown;
    default:
      return std::nullopt;
  }
}

// The keys whose Ctrl form the PC keyboard delivers as a key of its own.
std::optional<Key> controlForm(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return controlKey(static_cast<char>('A' + (sym - SDLK_a)));
  switch (sym) {
    case SDLK_LEFT:
      return namedKey(KeyType::ctrlLeft);
    case SDLK_RIGHT:
      return namedKey(KeyType::ctrlRight);
    case SDLK_HOME:
      return namedKey(KeyType::ctrlHome);
    case SDLK_END:
      return namedKey(KeyType::ctrlEnd);
    // Ctrl+Pause is Break; keyboards without a Pause key give Break as Ctrl+Scroll Lock.
    case SDLK_PAUSE:
    case SDLK_CANCEL:
    case SDLK_SCROLLLOCK:
      return namedKey(KeyType::ctrlBreak);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return controlKey('J');  // Ctrl+Enter is a line feed
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<Key> keyOfKeyDown(const SDL_Keysym& keysym) {
  SDL_Keycode sym = keysym.sym;
  if ((keysym.mod & KMOD_NUM) == 0) sym = keypadNavigation(sym);
  if (sym >= SDLK_F1 && sym <= SDLK_F12) {
    return Key{KeyType::function, static_cast<std::uint8_t>(sym - SDLK_F1 + 1)};
  }
  const bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
  const bool alt = (keysym.mod & KMOD_ALT) != 0;
  if (ctrl && !alt) {
    if (const auto key = controlForm(sym)) return key;
  }
  if (const auto type = plainKeyType(sym)) return namedKey(*type);
  return std::nullopt;
}

std::vector<ScriptedKey> keysOfText(const char* utf8) {
  const std::string_view text(utf8);
  std::vector<ScriptedKey> keys;
  std::size_t offset = 0;
  while (offset < text.size()) {
    const auto character = decodeUtf8(text, offset);
    if (!character) {
      ++offset;  // a broken byte: skip it and ring, as for a character without a code
      keys.push_back(std::nullopt);
      continue;
    }
    const auto code = typedCodeOf(*character);
    keys.push_back(code ? ScriptedKey(characterKey(*code)) : std::nullopt);
  }
  return keys;
}

}  // namespace tolvanek
