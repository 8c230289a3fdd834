#include "platform/terminal/key_decoding.h"

#include <string_view>

#include "console/code_page_437.h"
#include "platform/terminal/curses_api.h"

namespace tolvanek {
namespace {

// Where a key's sequence comes from besides the terminal description's usual capability: the
// modified keys' capabilities, which many descriptions (TERM=screen, tmux) lack, and the
// sequences that xterm and rxvt send. The cursor keys come in both of a terminal's modes: a
// description names only the one curses switches to, and some terminals stay in the other.
struct LearnedKey {
  KeyType type;
  const char* capability;  // nullptr: the description's own capability is known to curses
  std::string_view sequences[2];
};

constexpr LearnedKey kLearnedKeys[] = {
    {KeyType::ctrlLeft, "kLFT5", {"\x1b[1;5D", "\x1bOd"}},
    {KeyType::ctrlRight, "kRIT5", {"\x1b[1;5C", "\x1bOc"}},
    {KeyType::ctrlHome, "kHOM5", {"\x1b[1;5H", "\x1b[7^"}},
    {KeyType::ctrlEnd, "kEND5", {"\x1b[1;5F", "\x1b[8^"}},
    {KeyType::left, nullptr, {"\x1b[D", "\x1bOD"}},
    {KeyType::right, nullptr, {"\x1b[C", "\x1bOC"}},
    {KeyType::up, nullptr, {"\x1b[A", "\x1bOA"}},
    {KeyType::down, nullptr, {"\x1b[B", "\x1bOB"}},
    {KeyType::home, nullptr, {"\x1b[H", "\x1bOH"}},
    {KeyType::end, nullptr, {"\x1b[F", "\x1bOF"}},
};

// Key codes of our own for sequences curses does not know yet; far above any code curses
// hands out for the capabilities of a terminal description.
constexpr int kFirstOwnCode = 0x1000;

// The keys the terminal description names, as the line editor knows them.
bool namedKeyOf(int code, KeyType& type) {
  switch (code) {
    case KEY_ENTER:
      type = KeyType::enter;
      return true;
    case KEY_BACKSPACE:
      type = KeyType::backspace;
      return true;
    case KEY_DC:
      type = KeyType::del;
      return true;
    case KEY_IC:
      type = KeyType::ins;
      return true;
    case KEY_LEFT:
      type = KeyType::left;
      return true;
    case KEY_RIGHT:
      type = KeyType::right;
      return true;
    case KEY_UP:
      type = KeyType::up;
      return true;
    case KEY_DOWN:
      type = KeyType::down;
      return true;
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND:
      type = KeyType::home;
      return true;
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
      type = KeyType::end;
      return true;
    case KEY_PPAGE:
    case KEY_A3:
      type = KeyType::pageUp;
      return true;
    case KEY_NPAGE:
    case KEY_C3:
      type = KeyType::pageDown;
      return true;
    case KEY_BREAK:
      type = KeyType::ctrlBreak;
      return true;
    default:
      return false;
  }
}

// A key the line editor has no use for (Shift+Tab, F13, Shift+Left, the keypad's centre):
// delivered as code 0, which the editor answers with the bell and the error stop's key wait
// takes like any other key.
constexpr Key kOtherKey = {KeyType::character, 0};

}  // namespace

KeyDecoder::KeyDecoder() {
  int nextCode = kFirstOwnCode;
  auto learn = [&](std::string_view sequence, KeyType type) {
    const std::string text(sequence);
    const int known = key_defined(text.c_str());
    if (known > 0) {
      learnedKeys_.emplace(known, type);
    } else if (known == 0 && define_key(text.c_str(), nextCode) == OK) {
      learnedKeys_.emplace(nextCode++, type);
    }
    // known < 0: the sequence clashes with a longer or shorter one; it stays unknown.
  };
  for (const LearnedKey& key : kLearnedKeys) {
    const char* fromDescription = key.capability ? tigetstr(key.capability) : nullptr;
    if (fromDescription && fromDescription != reinterpret_cast<char*>(-1)) {
      learn(fromDescription, key.type);
    }
    for (std::string_view sequence : key.sequences) learn(sequence, key.type);
  }
}

KeyEvent KeyDecoder::decode(int status, wint_t value) const {
  if (status == OK) return decodeCharacter(value);
  if (status == KEY_CODE_YES) return decodeFunctionKey(static_cast<int>(value));
  return {};
}

KeyEvent KeyDecoder::decodeCharacter(wint_t value) const {
  using Kind = KeyEvent::Kind;
  switch (value) {
    case '\r':
      return {Kind::key, namedKey(KeyType::enter)};
    case '\t':
      return {Kind::key, namedKey(KeyType::tab)};
    case 0x1b:
      return {Kind::key, namedKey(KeyType::esc)};
    case 0x7f:
      return {Kind::key, namedKey(KeyType::backspace)};
    default:
      break;
  }
  if (value >= 1 && value <= 26) {  // Ctrl+A to Ctrl+Z, Ctrl+J (line feed) among them
    return {Kind::key, controlKey(static_cast<char>('A' + value - 1))};
  }
  if (value < 32) {  // Ctrl+@, Ctrl+\, Ctrl+], Ctrl+^, Ctrl+_: keys the editor rejects
    return {Kind::key, characterKey(static_cast<std::uint8_t>(value))};
  }
  const auto code = typedCodeOf(static_cast<char32_t>(value));
  if (!code) return {Kind::bell, {}};
  return {Kind::key, characterKey(*code)};
}

KeyEvent KeyDecoder::decodeFunctionKey(int code) const {
  using Kind = KeyEvent::Kind;
  if (code == KEY_RESIZE) return {Kind::resize, {}};
  if (code >= KEY_F(1) && code <= KEY_F(12)) {
    return {Kind::key, Key{KeyType::function, static_cast<std::uint8_t>(code - KEY_F(0))}};
  }
  KeyType type;
  if (namedKeyOf(code, type)) return {Kind::key, namedKey(type)};
  if (const auto found = learnedKeys_.find(code); found != learnedKeys_.end()) {
    return {Kind::key, namedKey(found->second)};
  }
  return {Kind::key, kOtherKey};
}

}  // namespace tolvanek
