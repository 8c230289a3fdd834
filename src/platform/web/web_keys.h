// The page's keyboard as the line editor sees it: the browser's key presses turned into keys.
#pragma once

#include <optional>
#include <string_view>

#include "platform/key_names.h"

namespace tolvanek {

struct BrowserModifiers {
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  bool shift = false;
};

// What a key press in the page means to the program. `key` is the browser's name of the key:
// a named key ("Enter", "ArrowLeft", "Pause") or, as UTF-8, the character it types.
// - Nothing: the key stays with the browser. That is every key the line editor does nothing
//   with and the browser has a use for: the function keys, the Alt and Meta combinations,
//   Ctrl with a key other than a letter or an editing key (zoom, for one), Ctrl+Shift+V (the
//   browser's paste, which the page types), dead keys and the modifiers on their own.
// - An empty ScriptedKey: a character that code page 437 lacks (it rings the bell).
// AltGr arrives as Ctrl and Alt together on some systems; with a character it types that one.
std::optional<ScriptedKey> keyOfBrowserKey(std::string_view key, BrowserModifiers modifiers);

}  // namespace tolvanek
