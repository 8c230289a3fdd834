#include "command/analysis/tolerance_spread.h"

#include <algorithm>
#include <cmath>

namespace tolvanek {

std::vector<FigureRange> worstCase(
    std::span<const TolerancedPart> parts, int figureCount, const FigureFunction& evaluate,
    const std::function<void(unsigned, std::span<const double>, std::span<const double>)>& corner) {
  std::vector<FigureRange> ranges(figureCount, {HUGE_VAL, -HUGE_VAL});
  std::vector<double> values(parts.size()), figures(figureCount);
  const unsigned corners = 1u << parts.size();
  for (unsigned number = 0; number < corners; ++number) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const double sign = (number >> i) & 1 ? 1 : -1;
      values[i] = parts[i].nominal * (1 + sign * parts[i].tolerance);
    }
    evaluate(values, figures);
    for (int f = 0; f < figureCount; ++f) {
      ranges[f].lowest = std::min(ranges[f].lowest, figures[f]);
      ranges[f].highest = std::max(ranges[f].highest, figures[f]);
    }
    if (corner) corner(number, values, figures);
  }
  return ranges;
}

PartDraws::PartDraws(std::span<const TolerancedPart> parts, std::uint64_t seed)
    : parts_(parts), engine_(seed) {}

void PartDraws::next(std::span<double> values) {
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const double u = static_cast<double>(engine_() >> 11) * 0x1p-53;
    values[i] = parts_[i].nominal * (1 + parts_[i].tolerance * (2 * u - 1));
  }
}

double percentile(std::span<float> values, double p) {
  if (values.empty()) return NAN;
  const double position = p * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(position);
  const double fraction = position - static_cast<double>(below);
  std::nth_element(values.begin(), values.begin() + below, values.end());
  const double low = values[below];
  if (fraction == 0 || below + 1 >= values.size()) return low;
  const double high = *std::min_element(values.begin() + below + 1, values.end());
  return low + fraction * (high - low);
}

std::vector<Percentiles> monteCarlo(
    std::span<const TolerancedPart> parts, int figureCount, const FigureFunction& evaluate,
    std::uint64_t samples, std::uint64_t seed,
    const std::function<void(std::span<const double>, std::span<const double>)>& sample) {
  // Singles: 4 bytes a figure and a draw, 400 MB a figure for a hundred million draws; their 7
  // digits are far finer than the sampling error. Each figure's array is made in place, not
  // copied from a first one, which would hold one array more until all are made.
  std::vector<std::vector<float>> drawn(figureCount);
  for (std::vector<float>& figure : drawn) figure.resize(samples);
  std::vector<double> values(parts.size()), figures(figureCount);
  PartDraws draws(parts, seed);
  for (std::uint64_t s = 0; s < samples; ++s) {
    draws.next(values);
    evaluate(values, figures);
    for (int f = 0; f < figureCount; ++f) drawn[f][s] = static_cast<float>(figures[f]);
    if (sample) sample(values, figures);
  }
  std::vector<Percentiles> result;
  for (auto& figure : drawn) {
    result.push_back(
        {percentile(figure, 0.05), percentile(figure, 0.50), percentile(figure, 0.95)});
  }
  return result;
}

}  // namespace tolvanek
