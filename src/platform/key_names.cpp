#include "platform/key_names.h"

#include <array>
#include <utility>

#include "console/code_page_437.h"

namespace tolvanek {
namespace {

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
    if (name[1] != '0' && number >= 1 && number <= 12) {
      return Key{KeyType::function, static_cast<std::uint8_t>(number)};
    }
  }
  return std::nullopt;
}

std::string scriptOf(const Key& key) {
  switch (key.type) {
    case KeyType::character:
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

std::vector<ScriptedKey> parseKeyScript(std::string_view script) {
  std::vector<ScriptedKey> keys;
  std::size_t offset = 0;
  while (offset < script.size()) {
    const char c = script[offset];
    if (c == '<') {
      if (offset + 1 < script.size() && script[offset + 1] == '<') {
        keys.push_back(characterKey('<'));
        offset += 2;
        continue;
      }
      const std::size_t close = script.find('>', offset);
      const std::string_view name = close == std::string_view::npos
                                        ? script.substr(offset + 1)
                                        : script.substr(offset + 1, close - offset - 1);
      const auto key = close == std::string_view::npos ? std::nullopt : keyOfName(name);
      if (!key) {
        throw KeyScriptError("malformed key name <" + std::string(name.substr(0, 20)) +
                             "> at byte " + std::to_string(offset + 1) +
                             " (write << for a literal <)");
      }
      keys.push_back(*key);
      offset = close + 1;
      continue;
    }
    if (c == '\n') {
      keys.push_back(namedKey(KeyType::enter));
      ++offset;
      continue;
    }
    if (c == '\r') {  // a carriage return of a CR LF line end
      ++offset;
      continue;
    }
    if (c == '\t') {
      keys.push_back(namedKey(KeyType::tab));
      ++offset;
      continue;
    }
    const std::size_t start = offset;
    const auto character = decodeUtf8(script, offset);
    if (!character) {
      throw KeyScriptError("malformed UTF-8 at byte " + std::to_string(start + 1));
    }
    const auto code = typedCodeOf(*character);
    if (code) {
      keys.push_back(characterKey(*code));
    } else {
      keys.push_back(std::nullopt);
    }
  }
  return keys;
}

}  // namespace tolvanek
