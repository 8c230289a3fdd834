// Resistor tables in memory for the fuzzers: the twelve-step series from 1 ohm to 10 megohm.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "support/fake_file_system.h"

namespace tolvanek::fuzzing {

inline std::string recordsOf(const std::vector<double>& values) {
  std::string bytes;
  for (double value : values) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i, bits >>= 8) bytes += static_cast<char>(bits & 0xFF);
  }
  return bytes;
}

// Drive C: as "/c", with the same table in all three files.
inline void addTables(testing::FakeFileSystem& files) {
  static const double kSteps[] = {1.0, 1.2, 1.5, 1.8, 2.2, 2.7, 3.3, 3.9, 4.7, 5.6, 6.8, 8.2};
  std::vector<double> values;
  for (double decade = 1; decade < 1e7; decade *= 10) {
    for (double step : kSteps) values.push_back(std::round(step * decade * 10) / 10);
  }
  values.push_back(1e7);
  files.folders = {"/c", "/c/TOLVANEK"};
  for (const char* name : {"1RESARY.DAT", "5RESARY.DAT", "10RESARY.DAT"}) {
    files.files[std::filesystem::path("/c/TOLVANEK") / name] = recordsOf(values);
  }
}

}  // namespace tolvanek::fuzzing
