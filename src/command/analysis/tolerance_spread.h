// How far a design's figures move when its parts lie anywhere within their tolerances: the
// worst case over every corner of the parts, and a Monte Carlo draw of the parts.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <vector>

namespace tolvanek {

// One part: its nominal value and its tolerance as a fraction (0.05 for 5 %).
struct TolerancedPart {
  double nominal;
  double tolerance;
};

// Fills `figures` (one slot per figure) from one set of part values, in the order of the parts.
using FigureFunction =
    std::function<void(std::span<const double> parts, std::span<double> figures)>;

struct FigureRange {
  double lowest;
  double highest;
};

// Every corner: each part at nominal x (1 - tolerance) or (1 + tolerance), 2^n sets in all
// (the bit i of the corner's number puts part i at its upper end). Calls `corner` with each
// set's number, part values and figures when given.
std::vector<FigureRange> worstCase(
    std::span<const TolerancedPart> parts, int figureCount, const FigureFunction& evaluate,
    const std::function<void(unsigned corner, std::span<const double> values,
                             std::span<const double> figures)>& corner = {});

struct Percentiles {
  double p5, p50, p95;
};

// The generator of the draws, the same on every machine: std::mt19937_64 seeded with `seed`;
// each draw u = (next 64-bit output >> 11) x 2^-53, in [0, 1); part i of a sample is
// nominal x (1 + tolerance x (2u - 1)), the parts drawn in their order, sample after sample.
class PartDraws {
 public:
  PartDraws(std::span<const TolerancedPart> parts, std::uint64_t seed);
  void next(std::span<double> values);

 private:
  std::span<const TolerancedPart> parts_;
  std::mt19937_64 engine_;
};

// The 5, 50 and 95 % points of each figure over `samples` draws, each point the linear
// interpolation between the order statistics around p (samples - 1). Calls `sample` with every
// draw's figures when given.
std::vector<Percentiles> monteCarlo(
    std::span<const TolerancedPart> parts, int figureCount, const FigureFunction& evaluate,
    std::uint64_t samples, std::uint64_t seed,
    const std::function<void(std::span<const double> values, std::span<const double> figures)>&
        sample = {});

// The p point (0 to 1) of `values` by that interpolation; reorders them.
double percentile(std::span<float> values, double p);

}  // namespace tolvanek
