// How far a design's figures move when its parts lie anywhere within their tolerances: the
// worst case over every corner of the parts, and a Monte Carlo draw of the parts.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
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

// The sequence of std::mt19937_64 seeded with `seed`, made here without a branch on each word's
// low bit, which the processor mispredicts every other word: three times as fast here.
class Twister {
 public:
  explicit Twister(std::uint64_t seed);
  std::uint64_t operator()();
  // The next outputs.size() outputs, in order.
  void fill(std::span<std::uint64_t> outputs);

 private:
  static constexpr std::size_t kWords = 312;
  void twist();
  std::array<std::uint64_t, kWords> words_;
  std::size_t next_ = kWords;
};

// The generator of the draws, the same on every machine: std::mt19937_64 seeded with `seed`;
// each draw u = (next 64-bit output >> 11) x 2^-53, in [0, 1); part i of a sample is
// nominal x (1 + tolerance x (2u - 1)), the parts drawn in their order, sample after sample.
class PartDraws {
 public:
  PartDraws(std::span<const TolerancedPart> parts, std::uint64_t seed);
  void next(std::span<double> values);
  // The generator's outputs for the next outputs.size() / parts samples, and their values.
  void nextOutputs(std::span<std::uint64_t> outputs) { engine_.fill(outputs); }
  void valuesOf(std::span<const std::uint64_t> outputs, std::span<double> values) const;

 private:
  std::span<const TolerancedPart> parts_;
  Twister engine_;
};

// How the samples are shared out and how many figure values are held. The figures are the
// same for every setting: sample s always has the generator's s-th set of values.
struct MonteCarloSettings {
  unsigned threads = 0;  // 0: one on every core the process may run on
  // Figure values held at most (4 bytes each). A draw holds every value up to 2^16 samples;
  // past that only its first sixteenth (2^16 to 2^21 samples, and at most this many values),
  // and from it a window around each point 8 standard deviations of its place wide, the rest
  // of the draw counted against the windows and only what falls inside held (this many values
  // more at most): the points of a sort of every value in at most 2 x 32 MB. A point outside
  // its window, or in one with too many values, as a figure of few distinct values can have,
  // is found by drawing the seed again, at most three times more.
  std::uint64_t heldValues = std::uint64_t{1} << 23;
};

// The 5, 50 and 95 % points of each figure over `samples` draws, each point the
// linear interpolation between the order statistics around p (samples - 1) of the figure's
// values as singles. `evaluate` is called from several threads at once, each with its own
// spans. Calls `sample` with every draw's values and figures when given, in order, which
// evaluates on one thread.
std::vector<Percentiles> monteCarlo(
    std::span<const TolerancedPart> parts, int figureCount, const FigureFunction& evaluate,
    std::uint64_t samples, std::uint64_t seed,
    const std::function<void(std::span<const double> values, std::span<const double> figures)>&
        sample = {},
    const MonteCarloSettings& settings = {});

// The cores this process may run on (its CPU affinity), at least 1.
unsigned usableCores();

// The p point (0 to 1) of `values` by that interpolation; reorders them.
double percentile(std::span<float> values, double p);

}  // namespace tolvanek
