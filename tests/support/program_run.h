// The whole program run in-process on a key script, with the screens it waited on kept.
#pragma once

#include <filesystem>
#include <string_view>

#include "app/program_driver.h"
#include "platform/files/host_file_system.h"
#include "support/fake_platform.h"

namespace tolvanek::testing {

struct ProgramRun {
  explicit ProgramRun(std::string_view keys, std::filesystem::path driveC = {})
      : platform(keys), program(platform, files, std::move(driveC)), session(program.session) {
    end = program.run();
  }
  // The screen at the index-th wait (entry starts and error-stop key waits, in order).
  const ScreenModel& wait(std::size_t index) const { return platform.waits.at(index); }

  FakePlatform platform;
  HostFileSystem files;
  Program program;
  Session& session;
  ProgramEnd end;
};

}  // namespace tolvanek::testing
