// Key scripts: any bytes either parse or are rejected with a KeyScriptError, read whole or one
// byte at a time alike; the keys that parse read back from their own script text.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvanek;
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptedKey> keys;
  bool rejected = false;
  try {
    keys = parseKeyScript(script);
  } catch (const KeyScriptError&) {
    rejected = true;
  }

  // The same script through a stream that gives one byte a read.
  std::size_t at = 0;
  KeyScriptReader reader([&](char* buffer, std::size_t room) -> std::size_t {
    if (room == 0 || at == script.size()) return 0;
    buffer[0] = script[at++];
    return 1;
  });
  std::vector<ScriptedKey> streamed;
  bool streamRejected = false;
  try {
    while (const auto key = reader.next()) streamed.push_back(*key);
  } catch (const KeyScriptError&) {
    streamRejected = true;
  }
  if (rejected != streamRejected || (!rejected && streamed != keys)) std::abort();
  if (rejected) return 0;

  std::string again;
  std::vector<ScriptedKey> typed;
  for (const ScriptedKey& key : keys) {
    if (!key) continue;
    again += scriptOf(*key);
    typed.push_back(key);
  }
  if (parseKeyScript(again) != typed) std::abort();
  return 0;
}
