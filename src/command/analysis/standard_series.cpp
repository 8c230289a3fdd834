#include "command/analysis/standard_series.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "command/float_chars.h"

namespace tolvanek {
namespace {

// E192 in hundredths of a decade's first value. E96 and E48 are every second and every fourth
// of these; 9.20 is the one value of the series that is not 10^(i/192) rounded to 3 digits.
constexpr std::array<int, 192> kE192 = {
    100, 101, 102, 104, 105, 106, 107, 109, 110, 111, 113, 114,  //
    115, 117, 118, 120, 121, 123, 124, 126, 127, 129, 130, 132,  //
    133, 135, 137, 138, 140, 142, 143, 145, 147, 149, 150, 152,  //
    154, 156, 158, 160, 162, 164, 165, 167, 169, 172, 174, 176,  //
    178, 180, 182, 184, 187, 189, 191, 193, 196, 198, 200, 203,  //
    205, 208, 210, 213, 215, 218, 221, 223, 226, 229, 232, 234,  //
    237, 240, 243, 246, 249, 252, 255, 258, 261, 264, 267, 271,  //
    274, 277, 280, 284, 287, 291, 294, 298, 301, 305, 309, 312,  //
    316, 320, 324, 328, 332, 336, 340, 344, 348, 352, 357, 361,  //
    365, 370, 374, 379, 383, 388, 392, 397, 402, 407, 412, 417,  //
    422, 427, 432, 437, 442, 448, 453, 459, 464, 470, 475, 481,  //
    487, 493, 499, 505, 511, 517, 523, 530, 536, 542, 549, 556,  //
    562, 569, 576, 583, 590, 597, 604, 612, 619, 626, 634, 642,  //
    649, 657, 665, 673, 681, 690, 698, 706, 715, 723, 732, 741,  //
    750, 759, 768, 777, 787, 796, 806, 816, 825, 835, 845, 856,  //
    866, 876, 887, 898, 909, 920, 931, 942, 953, 965, 976, 988,
};

// E24 and E12 keep their older two-digit values, which are not a subset of E192.
constexpr std::array<int, 24> kE24 = {100, 110, 120, 130, 150, 160, 180, 200, 220, 240, 270, 300,
                                      330, 360, 390, 430, 470, 510, 560, 620, 680, 750, 820, 910};

constexpr int kDecades = 7;  // 1 ohm to 1 megohm as first values; 10 megohm closes the series

// A decade's values in hundredths of its first value. E6 and E3 are every second and every
// fourth value of E12, as E12 is of E24.
std::vector<int> mantissasOf(StandardSeries series) {
  std::vector<int> mantissas;
  switch (series) {
    case StandardSeries::e3:
    case StandardSeries::e6:
    case StandardSeries::e12: {
      const std::size_t step = 24 / static_cast<std::size_t>(valuesPerDecade(series));
      for (std::size_t i = 0; i < kE24.size(); i += step) mantissas.push_back(kE24[i]);
      break;
    }
    case StandardSeries::e24:
      mantissas.assign(kE24.begin(), kE24.end());
      break;
    case StandardSeries::e48:
    case StandardSeries::e96:
    case StandardSeries::e192: {
      const std::size_t step = 192 / static_cast<std::size_t>(valuesPerDecade(series));
      for (std::size_t i = 0; i < kE192.size(); i += step) mantissas.push_back(kE192[i]);
      break;
    }
  }
  return mantissas;
}

std::vector<double> buildSeries(StandardSeries series) {
  const std::vector<int> mantissas = mantissasOf(series);
  std::vector<double> values;
  double scale = 1;  // the decade's first value in ohms
  for (int decade = 0; decade < kDecades; ++decade, scale *= 10) {
    // m / 100 x 10^decade, rounded once: exact from 100 ohms on.
    for (int m : mantissas) values.push_back(m * scale / 100.0);
  }
  values.push_back(1e7);
  return values;
}

std::optional<StandardSeries> namedAmong(std::string_view name,
                                         std::initializer_list<StandardSeries> choices) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (StandardSeries s : choices) {
    if (upper == nameOf(s)) return s;
  }
  return std::nullopt;
}

}  // namespace

std::optional<StandardSeries> seriesNamed(std::string_view name) {
  return namedAmong(name, {StandardSeries::e12, StandardSeries::e24, StandardSeries::e48,
                           StandardSeries::e96, StandardSeries::e192});
}

std::optional<StandardSeries> capacitorSeriesNamed(std::string_view name) {
  return namedAmong(
      name, {StandardSeries::e3, StandardSeries::e6, StandardSeries::e12, StandardSeries::e24});
}

std::string_view nameOf(StandardSeries series) {
  switch (series) {
    case StandardSeries::e3:
      return "E3";
    case StandardSeries::e6:
      return "E6";
    case StandardSeries::e12:
      return "E12";
    case StandardSeries::e24:
      return "E24";
    case StandardSeries::e48:
      return "E48";
    case StandardSeries::e96:
      return "E96";
    case StandardSeries::e192:
      return "E192";
  }
  return "";
}

int valuesPerDecade(StandardSeries series) {
  switch (series) {
    case StandardSeries::e3:
      return 3;
    case StandardSeries::e6:
      return 6;
    case StandardSeries::e12:
      return 12;
    case StandardSeries::e24:
      return 24;
    case StandardSeries::e48:
      return 48;
    case StandardSeries::e96:
      return 96;
    case StandardSeries::e192:
      return 192;
  }
  return 0;
}

std::span<const double> seriesValues(StandardSeries series) {
  static const std::array<std::vector<double>, 7> all = {
      buildSeries(StandardSeries::e12),  buildSeries(StandardSeries::e24),
      buildSeries(StandardSeries::e48),  buildSeries(StandardSeries::e96),
      buildSeries(StandardSeries::e192), buildSeries(StandardSeries::e3),
      buildSeries(StandardSeries::e6)};
  return all[static_cast<std::size_t>(series)];
}

std::vector<double> seriesWithin(StandardSeries series, double low, double high) {
  std::vector<double> values;
  if (!(low <= high) || !(low > 0) || !std::isfinite(high)) return values;
  const std::vector<int> mantissas = mantissasOf(series);
  // Each value is read from its decimal text ("470e-11"), so that it is the correctly rounded
  // double of the value and not the product of a rounded power of ten. The decades run from
  // the one below `low` to the one above `high`; the bounds pick what lies between.
  const int first = static_cast<int>(std::floor(std::log10(low))) - 1;
  const int last = static_cast<int>(std::ceil(std::log10(high))) + 1;
  for (int decade = first; decade <= last; ++decade) {
    for (const int m : mantissas) {
      const std::string text = std::to_string(m) + "e" + std::to_string(decade - 2);
      double value = 0;
      readDouble(text.data(), text.data() + text.size(), value);
      if (value >= low && value <= high) values.push_back(value);
    }
  }
  return values;
}

std::optional<float> nearestInSeries(std::span<const double> values, float target) {
  // The first value that, as a single, lies above the target.
  auto above = std::find_if(values.begin(), values.end(),
                            [&](double v) { return static_cast<float>(v) > target; });
  if (above == values.begin() || above == values.end()) return std::nullopt;
  const float upper = static_cast<float>(*above);
  const float lower = static_cast<float>(*(above - 1));
  const float upperDistance = upper - target;
  const float lowerDistance = target - lower;
  return upperDistance < lowerDistance ? upper : lower;
}

std::optional<float> otherNeighbour(std::span<const double> values, float target, float chosen) {
  if (chosen <= target) {
    auto above = std::find_if(values.begin(), values.end(),
                              [&](double v) { return static_cast<float>(v) > target; });
    if (above == values.end()) return std::nullopt;
    return static_cast<float>(*above);
  }
  auto below = std::find_if(values.rbegin(), values.rend(),
                            [&](double v) { return static_cast<float>(v) <= target; });
  if (below == values.rend()) return std::nullopt;
  return static_cast<float>(*below);
}

}  // namespace tolvanek
