// Writes the three standard resistor tables into a folder: 1RESARY.DAT (E96, for 1%),
// 5RESARY.DAT (E24, for 5%) and 10RESARY.DAT (E12, for 10%), every decade from 1 ohm up and
// 10 megohm as the last value. Each record is one value in ohms as a little-endian IEEE double,
// the double nearest to the value's decimal text.
//
// Usage: make_tables FOLDER

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The series as three significant digits per value, the first decade (1.00 to 9.76 ohms).
constexpr std::array<std::string_view, 96> kE96{
    "100", "102", "105", "107", "110", "113", "115", "118", "121", "124", "127", "130",
    "133", "137", "140", "143", "147", "150", "154", "158", "162", "165", "169", "174",
    "178", "182", "187", "191", "196", "200", "205", "210", "215", "221", "226", "232",
    "237", "243", "249", "255", "261", "267", "274", "280", "287", "294", "301", "309",
    "316", "324", "332", "340", "348", "357", "365", "374", "383", "392", "402", "412",
    "422", "432", "442", "453", "464", "475", "487", "499", "511", "523", "536", "549",
    "562", "576", "590", "604", "619", "634", "649", "665", "681", "698", "715", "732",
    "750", "768", "787", "806", "825", "845", "866", "887", "909", "931", "953", "976"};

// Two significant digits, as published: 2.7 to 4.7 and 8.2 are not the rounded terms of the
// geometric series (those would be 2.6, 2.9, 3.2, 3.5, 3.8, 4.2, 4.6 and 8.3).
constexpr std::array<std::string_view, 24> kE24{"10", "11", "12", "13", "15", "16", "18", "20",
                                                "22", "24", "27", "30", "33", "36", "39", "43",
                                                "47", "51", "56", "62", "68", "75", "82", "91"};

constexpr std::array<std::string_view, 12> kE12{"10", "12", "15", "18", "22", "27",
                                                "33", "39", "47", "56", "68", "82"};

constexpr int kDecades = 7;  // 1 ohm up to 9.xx megohm

// The value's decimal text, for example "909e1" for 9090 ohms, read by strtod so that the
// double is the one nearest to the decimal value and not a product of rounded factors.
double valueOf(std::string_view digits, int decade) {
  const int exponent = decade - static_cast<int>(digits.size()) + 1;
  const std::string text = std::string(digits) + "e" + std::to_string(exponent);
  return std::strtod(text.c_str(), nullptr);
}

std::vector<double> seriesValues(std::span<const std::string_view> series) {
  std::vector<double> values;
  for (int decade = 0; decade < kDecades; ++decade) {
    for (std::string_view digits : series) values.push_back(valueOf(digits, decade));
  }
  values.push_back(std::strtod("1e7", nullptr));
  return values;
}

bool writeTable(const std::filesystem::path& path, const std::vector<double>& values) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (double value : values) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);  // std::bit_cast, which not every library has yet
    std::array<char, 8> bytes{};
    for (char& byte : bytes) {
      byte = static_cast<char>(bits & 0xFF);
      bits >>= 8;
    }
    out.write(bytes.data(), bytes.size());
  }
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_tables FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::cerr << "make_tables: " << folder << ": " << error.message() << '\n';
    return 1;
  }
  const struct {
    const char* name;
    std::span<const std::string_view> series;
  } tables[] = {{"1RESARY.DAT", kE96}, {"5RESARY.DAT", kE24}, {"10RESARY.DAT", kE12}};
  for (const auto& table : tables) {
    if (!writeTable(folder / table.name, seriesValues(table.series))) {
      std::cerr << "make_tables: cannot write " << (folder / table.name) << '\n';
      return 1;
    }
  }
  return 0;
}
