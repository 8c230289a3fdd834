// A throw-away folder standing for drive C:, with small resistor table files written into it.
#pragma once

#include <unistd.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tolvanek::testing {

class TableFolder {
 public:
  TableFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvanek-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    driveC_ = pattern;
    std::filesystem::create_directory(folder());
  }
  ~TableFolder() {
    std::error_code ignored;
    std::filesystem::permissions(folder(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(driveC_, ignored);
  }
  TableFolder(const TableFolder&) = delete;
  TableFolder& operator=(const TableFolder&) = delete;

  const std::filesystem::path& driveC() const { return driveC_; }
  std::filesystem::path folder() const { return driveC_ / "TOLVANEK"; }

  // Writes `values` as little-endian doubles, then `strayBytes` bytes of an incomplete record.
  void write(const std::string& name, const std::vector<double>& values, int strayBytes = 0) const {
    std::ofstream out(folder() / name, std::ios::binary | std::ios::trunc);
    for (double value : values) {
      std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
      for (int i = 0; i < 8; ++i, bits >>= 8) out.put(static_cast<char>(bits & 0xFF));
    }
    for (int i = 0; i < strayBytes; ++i) out.put('\x40');
  }
  // The same values in all three tables.
  void writeAll(const std::vector<double>& values) const {
    for (const char* name : {"1RESARY.DAT", "5RESARY.DAT", "10RESARY.DAT"}) write(name, values);
  }

 private:
  std::filesystem::path driveC_;
};

}  // namespace tolvanek::testing
