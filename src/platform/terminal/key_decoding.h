// Turning what curses reads from the terminal into the keys of the line editor.
#pragma once

#include <cwchar>
#include <map>

#include "console/key.h"

namespace tolvanek {

struct KeyEvent {
  enum class Kind : std::uint8_t {
    key,     // `key` is a key press for the program
    bell,    // a character that code page 437 lacks: the bell, and nothing for the program
    resize,  // the terminal's size changed
    none,    // nothing to report (a read that gave no key)
  };
  Kind kind = Kind::none;
  Key key{};
};

class KeyDecoder {
 public:
  // Teaches curses the sequences that the terminal description lacks: the modified keys
  // (Ctrl+Left, Ctrl+Right, Ctrl+Home, Ctrl+End), and the cursor keys, Home and End in the
  // terminal's other cursor-key mode. Needs curses started.
  KeyDecoder();

  // `status` and `value` as wget_wch returned them.
  KeyEvent decode(int status, wint_t value) const;

 private:
  KeyEvent decodeCharacter(wint_t value) const;
  KeyEvent decodeFunctionKey(int code) const;

  std::map<int, KeyType> learnedKeys_;  // curses key code -> key
};

}  // namespace tolvanek
