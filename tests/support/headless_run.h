// Running the real program headless from a test: temporary folders, the command, its files.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/scratch_folder.h"

namespace tolvanek::testing {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `tolvanek --headless --keys KEYS --dump DUMP --drive-c DRIVE_C` (by default the
// build's resistor tables); returns the exit status, or -1 when the program did not exit
// normally.
inline int runHeadless(const fs::path& keys, const fs::path& dump,
                       const std::string& moreArguments = "",
                       const fs::path& driveC = TOLVANEK_BUILD_DRIVE_C) {
  const std::string command = "'" + std::string(TOLVANEK_BINARY) + "' --headless --keys '" +
                              keys.string() + "' --dump '" + dump.string() + "' --drive-c '" +
                              driveC.string() + "' " + moreArguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A test parameter name made of letters, digits and underscores.
inline std::string parameterName(const ::testing::TestParamInfo<std::string>& param) {
  std::string name = param.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

}  // namespace tolvanek::testing
