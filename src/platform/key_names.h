// Key scripts: UTF-8 text in which every character is one key press, a line feed is Enter,
// "<Name>" is a named key and "<<" a literal "<".
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace tolvanek {

// One scripted key press; empty for a character that code page 437 lacks (it rings the bell).
using ScriptedKey = std::optional<Key>;

struct KeyScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws KeyScriptError for a malformed name or malformed UTF-8.
std::vector<ScriptedKey> parseKeyScript(std::string_view script);

// The key of a name as written between the angle brackets ("Enter", "Ctrl+Left", "F7").
std::optional<Key> keyOfName(std::string_view name);

// The script text of a key ("a", "<Enter>", "<<").
std::string scriptOf(const Key& key);

// Decodes one UTF-8 character from `text` at `offset`, advancing it; nothing when malformed.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& offset);

}  // namespace tolvanek
