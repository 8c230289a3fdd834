/*
 * Turns key scripts into key presses and keys back into script text. KeyScriptReader pulls chunks
 * from its source into pending_; next() skips comment lines, has readKey() parse one press, and
 * then updates the line state. have() is the one place that reads the source, and it must succeed
 * before a byte is looked at. Names go through keyOfName() and other characters through
 * decodeUtf8() and the code page.
 */
#include "platform/key_names.h"

#include <algorithm>
#include <array>
#include <utility>

#include "console/code_page_437.h"

namespace tolvanek {
namespace {

// Read in both directions, by keyOfName() and scriptOf(), so each name and each type should stand
// here once.
constexpr std::pair<std::string_view, KeyType> kNamedKeys[] = {
    {"Enter", KeyType::enter},
    {"Esc", KeyType::esc},
    {"Tab", KeyType::tab},
    {"Backspace", KeyType::backspace},
    {"Del", KeyType::del},
    {"Ins", KeyType::ins},
    {"Left", KeyType::left},
    {"Right", KeyType::right},
    {"Up", KeyType::up},
    {"Down", KeyType::down},
    {"Home", KeyType::home},
    {"End", KeyType::end},
    {"PgUp", KeyType::pageUp},
    {"PgDn", KeyType::pageDown},
    {"Ctrl+Left", KeyType::ctrlLeft},
    {"Ctrl+Right", KeyType::ctrlRight},
    {"Ctrl+Home", KeyType::ctrlHome},
    {"Ctrl+End", KeyType::ctrlEnd},
    {"Ctrl+Break", KeyType::ctrlBreak},
};

}  // namespace

// `offset` must lie inside `text`, and it moves only on success. For E2 82 AC the lead gives 2,
// the next byte makes it 0x82 and the last 0x20AC, and `offset` grows by 3.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& offset) {
  const auto lead = static_cast<unsigned char>(text[offset]);
  int length = 0;
  char32_t value = 0;
  if (lead < 0x80) {
    length = 1;
    value = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (offset + length > text.size()) return std::nullopt;
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[offset + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (next & 0x3F);
  }
  // Indexed by length: a value that fits a shorter form is refused, so C0 80 (value 0, below 0x80)
  // is malformed. Surrogates and values past 0x10FFFF are refused as well.
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  offset += length;
  return value;
}

std::optional<Key> keyOfName(std::string_view name) {
  for (const auto& [text, type] : kNamedKeys) {
    if (name == text) return namedKey(type);
  }
  if (name.size() == 6 && name.substr(0, 5) == "Ctrl+" && name[5] >= 'A' && name[5] <= 'Z') {
    return controlKey(name[5]);
  }
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int number = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + (c - '0');
    }
    // "F7" and "F12" pass; "F07" fails on its leading zero and "F13" on the range.
    if (name[1] != '0' && number >= 1 && number <= 12) {
      return Key{KeyType::function, static_cast<std::uint8_t>(number)};
    }
  }
  return std::nullopt;
}

std::string scriptOf(const Key& key) {
  switch (key.type) {
    case KeyType::character:
      // A lone "<" would start a name when the script is read back, so it is doubled.
      return key.code == '<' ? "<<" : utf8Of(key.code);
    case KeyType::control:
      return std::string("<Ctrl+") + static_cast<char>(key.code) + ">";
    case KeyType::function:
      return "<F" + std::to_string(key.code) + ">";
    default:
      for (const auto& [text, type] : kNamedKeys) {
        if (type == key.type) return "<" + std::string(text) + ">";
      }
      return "";
  }
}

namespace {

// The longest name between angle brackets ("Ctrl+Right"), with room to spare: a "<" without a
// ">" this close behind it is malformed, wherever a ">" comes later.
constexpr std::size_t kLongestName = 32;
// How much is asked of the source at a time.
constexpr std::size_t kChunk = 4096;

}  // namespace

// Loops because a source may return fewer bytes than asked. A call may move or erase the buffer
// and reset at_, so no view into pending_ may be kept across it. On false, the bytes that are left
// stay readable.
bool KeyScriptReader::have(std::size_t count) {
  while (pending_.size() - at_ < count) {
    if (ended_) return false;
    if (at_ >= kChunk) {  // what has been parsed is given back
      pending_.erase(0, at_);
      // Keeps dropped_ + at_ the same across the erase, so that error messages still name the
      // right byte of the script.
      dropped_ += at_;
      at_ = 0;
    }
    const std::size_t old = pending_.size();
    pending_.resize(old + kChunk);
    const std::size_t got = source_(pending_.data() + old, kChunk);
    pending_.resize(old + got);
    if (got == 0) ended_ = true;
  }
  return true;
}

void KeyScriptReader::malformedName(std::size_t nameLength) const {
  const std::string name = pending_.substr(at_ + 1, std::min<std::size_t>(nameLength, 20));
  throw KeyScriptError("malformed key name <" + name + "> at byte " +
                       std::to_string(dropped_ + at_ + 1) + " (write << for a literal <)");
}

bool KeyScriptReader::skipComment() {
  // Only as many bytes as the decision needs: a pipe may not have written more yet.
  if (!lineStart_ || !have(1) || pending_[at_] != '<') return false;
  if (!have(2) || pending_[at_ + 1] != '#') return false;
  while (have(1)) {
    if (pending_[at_++] == '\n') break;
  }
  // lineStart_ stays true, so a comment on the next line is recognized too.
  ++line_;
  return true;
}

std::optional<ScriptedKey> KeyScriptReader::next() {
  while (skipComment()) {
  }
  const int line = line_;
  const std::optional<ScriptedKey> key = readKey();
  if (!key) return std::nullopt;
  keyLine_ = line;
  // Only a real line feed starts a new line: "<Enter>" gives the same key but ends in ">".
  // readKey() has just moved past at least one byte, so at_ - 1 is valid.
  lineStart_ = *key && **key == namedKey(KeyType::enter) && pending_[at_ - 1] == '\n';
  if (lineStart_) ++line_;
  return key;
}

std::optional<ScriptedKey> KeyScriptReader::readKey() {
  for (;;) {
    if (!have(1)) return std::nullopt;
    const char c = pending_[at_];
    if (c == '<') {
      if (have(2) && pending_[at_ + 1] == '<') {
        at_ += 2;
        return characterKey('<');
      }
      std::size_t length = 0;  // of the name after the "<"
      // The limit keeps an unclosed "<" from pulling in the rest of the script. For "<Enter>" the
      // loop stops at length 5, and at_ then moves on by 7.
      while (have(length + 2) && pending_[at_ + 1 + length] != '>' && length <= kLongestName) {
        ++length;
      }
      if (!have(length + 2) || pending_[at_ + 1 + length] != '>') malformedName(length);
      const auto key = keyOfName(std::string_view(pending_).substr(at_ + 1, length));
      if (!key) malformedName(length);
      at_ += length + 2;
      return *key;
    }
    if (c == '\n') {
      ++at_;
      return namedKey(KeyType::enter);
    }
    if (c == '\r') {  // a carriage return of a CR LF line end
      ++at_;
      continue;
    }
    if (c == '\t') {
      ++at_;
      return namedKey(KeyType::tab);
    }
    // The bytes of this character (as its first one tells), or what is left of the script.
    const auto lead = static_cast<unsigned char>(c);
    // The result is not needed: when the script ends early, decodeUtf8() refuses the short rest.
    // Asking for just this character's bytes (2 for a lead of C3) keeps a pipe from blocking on
    // later ones. The view below must be taken after this call.
    have(lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4);
    const std::string_view rest = std::string_view(pending_).substr(at_);
    std::size_t offset = 0;
    const auto character = decodeUtf8(rest, offset);
    if (!character) {
      throw KeyScriptError("malformed UTF-8 at byte " + std::to_string(dropped_ + at_ + 1));
    }
    at_ += offset;
    if (const auto code = typedCodeOf(*character)) return characterKey(*code);
    // A press without a key: the outer optional is filled, since an empty one would mean the end
    // of the script.
    return ScriptedKey{};
  }
}

KeyScriptReader readerOfText(std::string script) {
  return KeyScriptReader(
      [script = std::move(script), at = std::size_t{0}](char* buffer, std::size_t size) mutable {
        const std::size_t count = std::min(size, script.size() - at);
        std::copy_n(script.data() + at, count, buffer);
        at += count;
        return count;
      });
}

std::vector<ScriptedKey> parseKeyScript(std::string_view script) {
  // The view is shortened as it is read; the text behind it needs to last only for this call.
  KeyScriptReader reader([script](char* buffer, std::size_t size) mutable {
    const std::size_t count = std::min(size, script.size());
    std::copy_n(script.data(), count, buffer);
    script.remove_prefix(count);
    return count;
  });
  std::vector<ScriptedKey> keys;
  while (const auto key = reader.next()) keys.push_back(*key);
  return keys;
}

}  // namespace tolvanek
