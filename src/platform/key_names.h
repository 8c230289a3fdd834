// Key scripts: UTF-8 text in which every character is one key press, a line feed is Enter,
// "<Name>" is a named key and "<<" a literal "<". A line that begins with "<#" is a comment:
// it and its line feed are no key presses (no name begins with "#").
#pragma once

#include <cstddef>
#include <functional>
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

// A key script read as a stream: bytes are taken from the source only as keys are asked for,
// so memory holds no more than the key being read, and a pipe drives the program as its
// writer writes.
class KeyScriptReader {
 public:
  // Fills the buffer with up to `size` bytes; returns how many, 0 at the end of the script.
  using Source = std::function<std::size_t(char* buffer, std::size_t size)>;
  explicit KeyScriptReader(Source source) : source_(std::move(source)) {}

  // The next key press; nothing at the end of the script. Throws KeyScriptError for a
  // malformed name or malformed UTF-8, naming its byte.
  std::optional<ScriptedKey> next();
  // The line (from 1) of the key press next() returned last; 0 before the first.
  int lineOfLastKey() const { return keyLine_; }

 private:
  // Makes at least `count` bytes from the current one available; false at the end first.
  bool have(std::size_t count);
  [[noreturn]] void malformedName(std::size_t nameLength) const;
  // At "<#" at the start of a line: skips the comment and its line feed.
  bool skipComment();
  std::optional<ScriptedKey> readKey();

  Source source_;
  std::string pending_;      // bytes read from the source and not yet parsed
  std::size_t at_ = 0;       // the current byte in pending_
  std::size_t dropped_ = 0;  // bytes of the script before pending_
  bool ended_ = false;
  bool lineStart_ = true;  // the current byte begins a line
  int line_ = 1;           // of the current byte
  int keyLine_ = 0;
};

// A reader of a script held in memory.
KeyScriptReader readerOfText(std::string script);

// Throws KeyScriptError for a malformed name or malformed UTF-8.
std::vector<ScriptedKey> parseKeyScript(std::string_view script);

// The key of a name as written between the angle brackets ("Enter", "Ctrl+Left", "F7").
std::optional<Key> keyOfName(std::string_view name);

// The script text of a key ("a", "<Enter>", "<<").
std::string scriptOf(const Key& key);

// Decodes one UTF-8 character from `text` at `offset`, advancing it; nothing when malformed.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& offset);

}  // namespace tolvanek
