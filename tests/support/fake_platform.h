// A front end for tests: keys from a script, the screens the program waited on kept in memory.
#pragma once

#include <deque>
#include <string_view>
#include <vector>

#include "console/platform.h"
#include "platform/key_names.h"

namespace tolvanek::testing {

class FakePlatform final : public Platform {
 public:
  FakePlatform() = default;
  explicit FakePlatform(std::string_view script) { type(script); }

  // Queues the keys of a key script ("12<Enter>", "<Ctrl+C>").
  void type(std::string_view script) {
    for (const ScriptedKey& key : parseKeyScript(script)) keys.push_back(key);
  }

  void show(const ScreenModel& screen, WaitReason reason) override {
    if (reason != WaitReason::entryKey) waits.push_back(screen);
    if (reason == WaitReason::errorKey) ++errorKeyWaits;
  }
  Key nextKey() override {
    while (!keys.empty()) {
      const ScriptedKey key = keys.front();
      keys.pop_front();
      if (key) return *key;
      ring();
    }
    throw ProgramEnd{3, {}, "key script ran out"};
  }
  void ring() override { ++bells; }
  void present(const ScreenModel& screen) override { presented.push_back(screen); }
  bool redirected() const override { return isRedirected; }
  void finish(const ScreenModel& screen, const ProgramEnd&) override { waits.push_back(screen); }

  std::deque<ScriptedKey> keys;
  std::vector<ScreenModel> waits;      // the screen at every entry start and error-stop key wait
  std::vector<ScreenModel> presented;  // the screens shown while the program was busy
  int bells = 0;
  int errorKeyWaits = 0;
  bool isRedirected = false;
};

}  // namespace tolvanek::testing
