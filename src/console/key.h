// A key press as the line editor sees it. Front ends translate their own input into these.
#pragma once

#include <cstdint>

namespace tolvanek {

enum class KeyType : std::uint8_t {
  // code: the code page 437 code 32-255 of a typed character; or 0 for a key the front end
  // cannot name (Shift+Tab, F13) and 28-31 for Ctrl+\ ] ^ _, keys the editor has no use for,
  // which it answers with the bell. Never 1-27: those keys arrive as control keys, Enter,
  // Tab and Esc.
  character,
  control,   // code: the letter 'A'-'Z' of Ctrl+letter
  function,  // code: 1-12 for F1-F12
  enter,
  esc,
  tab,
  backspace,
  del,
  ins,
  left,
  right,
  up,
  down,
  home,
  end,
  pageUp,
  pageDown,
  ctrlLeft,
  ctrlRight,
  ctrlHome,
  ctrlEnd,
  ctrlBreak,
};

struct Key {
  KeyType type = KeyType::enter;
  std::uint8_t code = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

inline constexpr Key characterKey(std::uint8_t code) {
  return {KeyType::character, code};
}
inline constexpr Key controlKey(char letter) {
  return {KeyType::control, static_cast<std::uint8_t>(letter)};
}
inline constexpr Key namedKey(KeyType type) {
  return {type, 0};
}

}  // namespace tolvanek
