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

// The sequence of std::mt19937_64 seeded with `seed`, made here without the library's branch on
// each word's low bit, which costs three times the time where the processor mispredicts it.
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
  // Figure values held (4 bytes each): a draw of at most this many samples x figures holds them
  // all. A larger one holds only the first such share and, from it, a narrow window around each
  // percentile point, counting the values below it: the same points in at most twice this
  // much memory (the figures 2 x 32 MB by default). When a point falls outside its window,
  // which takes a distribution far from smooth, the draw is made again to narrow it down.
  std::uint64_t heldValues = std::uint64_t{1} << 23;
};

// The 5, 50 and 95 % points of each figure over `samples` draws (at most 2^32), each point the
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
