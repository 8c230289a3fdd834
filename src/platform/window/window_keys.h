// The window's keyboard as the line editor sees it: SDL key and text events turned into keys.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "console/key.h"
#include "platform/key_names.h"

namespace tolvanek {

// The key of a key press, for the editing keys, the function keys and the Ctrl
// combinations; nothing for keys that only type characters (those come as text) and for
// keys a PC keyboard does not deliver on their own (Shift, Alt, Caps Lock).
std::optional<Key> keyOfKeyDown(const SDL_Keysym& keysym);

// The character keys of typed text, one for each character; an empty entry for a character
// that code page 437 lacks (it rings the bell).
std::vector<ScriptedKey> keysOfText(const char* utf8);

}  // namespace tolvanek
