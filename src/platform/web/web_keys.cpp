#include "platform/web/web_keys.h"

#include <array>

#include "console/code_page_437.h"

namespace tolvanek {
namespace {

// The answer for a character that code page 437 lacks.
const std::optional<ScriptedKey> kMissingCharacter{std::in_place};

struct NamedKey {
  std::string_view name;
  KeyType plain;
  std::optional<Key> withCtrl;  // the PC's Ctrl form, where it has one of its own
};

const std::array<NamedKey, 14> kNamedKeys{{
    {"Enter", KeyType::enter, controlKey('J')},  // Ctrl+Enter is a line feed
    {"Escape", KeyType::esc, std::nullopt},
    {"Tab", KeyType::tab, std::nullopt},
    {"Backspace", KeyType::backspace, std::nullopt},
    {"Delete", KeyType::del, std::nullopt},
    {"Insert", KeyType::ins, std::nullopt},
    {"ArrowLeft", KeyType::left, namedKey(KeyType::ctrlLeft)},
    {"ArrowRight", KeyType::right, namedKey(KeyType::ctrlRight)},
    {"ArrowUp", KeyType::up, std::nullopt},
    {"ArrowDown", KeyType::down, std::nullopt},
    {"Home", KeyType::home, namedKey(KeyType::ctrlHome)},
    {"End", KeyType::end, namedKey(KeyType::ctrlEnd)},
    {"PageUp", KeyType::pageUp, std::nullopt},
    {"PageDown", KeyType::pageDown, std::nullopt},
}};

// Ctrl+Pause is Break; keyboards without a Pause key give it as Ctrl+Scroll Lock, and some
// systems name Ctrl+Pause "Cancel".
bool isBreak(std::string_view key) {
  return key == "Pause" || key == "Cancel" || key == "ScrollLock";
}

// The one character that `key` types, or nothing when it names a key instead.
std::optional<char32_t> characterOf(std::string_view key) {
  if (key.empty()) return std::nullopt;
  std::size_t offset = 0;
  const auto character = decodeUtf8(key, offset);
  if (!character || offset != key.size()) return std::nullopt;
  return character;
}

}  // namespace

std::optional<ScriptedKey> keyOfBrowserKey(std::string_view key, BrowserModifiers modifiers) {
  if (modifiers.meta) return std::nullopt;
  const bool ctrl = modifiers.ctrl && !modifiers.alt;
  for (const NamedKey& named : kNamedKeys) {
    if (named.name != key) continue;
    if (modifiers.alt) return std::nullopt;  // Alt+Left is the browser's Back, for one
    if (ctrl && named.withCtrl) return ScriptedKey(*named.withCtrl);
    return ScriptedKey(namedKey(named.plain));
  }
  if (isBreak(key)) {
    if (ctrl) return ScriptedKey(namedKey(KeyType::ctrlBreak));
    return std::nullopt;
  }
  const auto character = characterOf(key);
  if (!character || *character < 32 || *character == 127) return std::nullopt;
  if (ctrl) {
    const char32_t c = *character;
    if (modifiers.shift && (c == 'v' || c == 'V')) return std::nullopt;  // paste
    if (c >= 'a' && c <= 'z') return ScriptedKey(controlKey(static_cast<char>(c - 'a' + 'A')));
    if (c >= 'A' && c <= 'Z') return ScriptedKey(controlKey(static_cast<char>(c)));
    return std::nullopt;  // Ctrl with a digit or sign: the browser's zoom and the like
  }
  if (modifiers.alt && !modifiers.ctrl) return std::nullopt;
  const auto code = codeOf(*character);
  if (code && *code >= 32) return ScriptedKey(characterKey(*code));
  return kMissingCharacter;
}

}  // namespace tolvanek
