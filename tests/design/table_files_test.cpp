// The resistor tables the build writes into its drive C: folder, read back.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "design/design_stages.h"
#include "platform/files/host_file_system.h"
#include "support/fake_platform.h"

namespace tolvanek {
namespace {

// Checks the generated resistor tables in two ways. The parameterised test decodes each table's
// raw bytes into doubles and checks their count, ends, order and sample values, without going
// through the program's own lookup. The last test runs the design calculation against the same
// folder, so it also covers how a tolerance leads to a resistor.
const std::filesystem::path kTables = std::filesystem::path(TOLVANEK_BUILD_DRIVE_C) / "TOLVANEK";

// Decodes little-endian 8-byte records. A file that can't be opened yields an empty vector, since
// zero bytes pass the multiple-of-8 check; the caller's count check is what catches it.
std::vector<double> readTable(const std::string& name) {
  std::ifstream in(kTables / name, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(bytes.size() % 8, 0u) << name;
  std::vector<double> values;
  for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t bits = 0;
    // Goes from byte 7 down to byte 0, so the last byte ends up most significant whatever the
    // host's byte order. Decrementing inside the condition lets the unsigned index stop at 0
    // without wrapping.
    for (std::size_t i = 8; i-- > 0;) bits = (bits << 8) | bytes[at + i];
    values.push_back(std::bit_cast<double>(bits));
  }
  return values;
}

// Compares exactly, with no tolerance: a record has to be the very double that strtod gives for
// the decimal, so "0.51e2" matches only 51.
bool holds(const std::vector<double>& values, const char* decimal) {
  const double value = std::strtod(decimal, nullptr);
  for (double v : values) {
    if (v == value) return true;
  }
  return false;
}

struct TableCase {
  const char* name;
  std::size_t count;
  std::vector<const char*> present;
  std::vector<const char*> absent;
};

void PrintTo(const TableCase& c, std::ostream* out) {
  *out << c.name;
}

class BuiltTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(BuiltTable, HoldsItsSeriesAscendingFromOneOhmToTenMegohm) {
  const TableCase& c = GetParam();
  const std::vector<double> values = readTable(c.name);
  // Must stop the test here, because front() and back() are undefined on an empty vector.
  ASSERT_EQ(values.size(), c.count);
  EXPECT_EQ(values.front(), 1.0);
  EXPECT_EQ(values.back(), 1e7);
  for (std::size_t i = 1; i < values.size(); ++i) {
    // Strict order rules out duplicates too, and a NaN fails the comparison. Records are numbered
    // from 1, hence i + 1.
    EXPECT_LT(values[i - 1], values[i]) << "record " << i + 1;
  }
  // Every target of an admitted frequency of at least 1 Hz can be served: the first value is
  // at or below the notch's smallest target, and some value lies above the largest target.
  EXPECT_LE(values.front(), 79.5);
  EXPECT_GT(values.back(), 159000.0);
  for (const char* decimal : c.present) EXPECT_TRUE(holds(values, decimal)) << decimal;
  for (const char* decimal : c.absent) EXPECT_FALSE(holds(values, decimal)) << decimal;
}

INSTANTIATE_TEST_SUITE_P(
    Build, BuiltTable,
    ::testing::Values(TableCase{"1RESARY.DAT",
                                96 * 7 + 1,
                                {"9.09", "9.31", "1.02", "2.67", "97.6", "4990", "90900", "931000",
                                 "9760000"},
                                {"9.1", "2.7", "4.7", "1.01"}},
                      TableCase{"5RESARY.DAT",
                                24 * 7 + 1,
                                {"2.7", "3.3", "4.7", "9.1", "7.5", "4.3", "0.51e2", "9100000"},
                                {"2.6", "3.2", "4.6", "7.2", "1.02"}},
                      TableCase{"10RESARY.DAT",
                                12 * 7 + 1,
                                {"1.2", "2.7", "3.3", "4.7", "8.2", "82", "8200000"},
                                {"1.1", "9.1", "1.3", "7.5"}}),
    [](const auto& test) {
      // Drops the extension, giving "1RESARY" for the first table, because GoogleTest doesn't
      // accept a dot in a parameter name.
      return std::string(test.param.name).substr(0, std::string(test.param.name).find('.'));
    });

// The low pass at 1000 Hz for each tolerance: a target of 1589.9999 ohms.
TEST(BuiltTable, LowPassAt1000HzGetsTheSeriesNeighbour) {
  const struct {
    float tolerance;
    // The nearest value on either side: 1580 is 10 ohms off, 1600 beats 1500 by 10 to 90, and 1500
    // beats 1800 by 90 to 210.
    float resistor;
  } cases[] = {{1, 1580}, {5, 1600}, {10, 1500}};
  for (const auto& c : cases) {
    testing::FakePlatform platform;
    Console console(platform);
    HostFileSystem files;
    // A new session for each tolerance keeps one case's resistor from passing as the next one's
    // result.
    Session session{console, {}, TOLVANEK_BUILD_DRIVE_C, files};
    session.state.cutoff = 1000;
    session.state.tolerance = c.tolerance;
    computeLowHighPass(session);
    EXPECT_EQ(session.state.resistor1, c.resistor) << c.tolerance;
  }
}

}  // namespace
}  // namespace tolvanek
