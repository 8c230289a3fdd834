// The whole program in this process on fuzzed key presses, with fixed tables in memory: every
// run ends (the keys run out, the menu's end, a break or an error stop), never in a crash.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/program_driver.h"
#include "fuzz_platform.h"
#include "fuzz_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvanek;
  std::vector<Key> keys;
  for (std::size_t i = 0; i < size; ++i) keys.push_back(fuzzing::keyOfByte(data[i]));
  testing::FakeFileSystem files;
  fuzzing::addTables(files);
  fuzzing::FuzzPlatform platform(std::move(keys));
  Program program(platform, files, "/c");
  const ProgramEnd end = program.run();
  switch (end.status) {
    case 0:
    case 3:
      break;
    case 255:
      if (end.errorLine.empty()) std::abort();
      break;
    default:
      std::abort();
  }
  if (files.openFiles != 0) std::abort();  // every table closed again
  return 0;
}
