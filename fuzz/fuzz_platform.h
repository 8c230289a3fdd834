// A front end for the fuzzers: keys from the fuzzer's bytes, nothing kept of the screens.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/platform.h"

namespace tolvanek::fuzzing {

// Every key the program can be given, one for each byte value.
inline Key keyOfByte(std::uint8_t byte) {
  static const KeyType kNamed[] = {
      KeyType::enter,    KeyType::esc,      KeyType::tab,      KeyType::backspace,
      KeyType::del,      KeyType::ins,      KeyType::left,     KeyType::right,
      KeyType::up,       KeyType::down,     KeyType::home,     KeyType::end,
      KeyType::pageUp,   KeyType::pageDown, KeyType::ctrlLeft, KeyType::ctrlRight,
      KeyType::ctrlHome, KeyType::ctrlEnd,  KeyType::ctrlBreak};
  if (byte >= 32) return characterKey(byte);
  if (byte < 19) return namedKey(kNamed[byte]);
  if (byte < 26) return controlKey(static_cast<char>('A' + (byte - 19) * 3 % 26));
  return Key{KeyType::function, static_cast<std::uint8_t>(byte - 25)};
}

class FuzzPlatform final : public Platform {
 public:
  explicit FuzzPlatform(std::vector<Key> keys) : keys_(std::move(keys)) {}

  void show(const ScreenModel& screen, WaitReason) override { check(screen); }
  Key nextKey() override {
    if (next_ == keys_.size()) throw ProgramEnd{3, {}, {}};
    return keys_[next_++];
  }
  void ring() override {}
  void present(const ScreenModel& screen) override { check(screen); }
  void finish(const ScreenModel& screen, const ProgramEnd&) override { check(screen); }

 private:
  // What every front end relies on: the cursor on the grid (column 81 past the last one).
  static void check(const ScreenModel& screen) {
    if (screen.cursorRow < 1 || screen.cursorRow > screen.rows() || screen.cursorColumn < 1 ||
        screen.cursorColumn > kColumns + 1) {
      std::abort();
    }
  }

  std::vector<Key> keys_;
  std::size_t next_ = 0;
};

}  // namespace tolvanek::fuzzing
