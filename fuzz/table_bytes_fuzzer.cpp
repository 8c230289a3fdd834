// Any bytes as a resistor table: the lookup yields a value of the table, a notice, or the
// error stop's bad record number, and never a value that is not a finite positive number.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "design/resistor_tables.h"
#include "fuzz_platform.h"
#include "support/fake_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvanek;
  if (size < 8) return 0;
  float targets[2];
  std::memcpy(targets, data, sizeof targets);
  testing::FakeFileSystem files;
  files.folders = {"/c", "/c/TOLVANEK"};
  const std::string table(reinterpret_cast<const char*>(data) + 8, size - 8);
  files.files["/c/TOLVANEK/1RESARY.DAT"] = table;
  fuzzing::FuzzPlatform platform({namedKey(KeyType::enter)});
  Console console(platform);
  Session session{console, {}, "/c", files};
  session.state.resistorTarget1 = targets[0];
  session.state.resistorTarget2 = targets[1];
  try {
    lookupStandardResistors(session, ResistorTable::onePercent,
                            {{&DesignState::resistorTarget1, &DesignState::resistor1},
                             {&DesignState::resistorTarget2, &DesignState::resistor2}});
  } catch (const ConsoleError& error) {
    if (error.number != 63) std::abort();
    return 0;
  }
  if (files.openFiles != 0) std::abort();
  if (session.aborted()) return 0;
  for (float value : {session.state.resistor1, session.state.resistor2}) {
    if (!std::isfinite(value) || !(value > 0)) std::abort();
  }
  return 0;
}
