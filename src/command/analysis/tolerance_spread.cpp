#include "command/analysis/tolerance_spread.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace tolvanek {
namespace {

using SampleHook = std::function<void(std::span<const double>, std::span<const double>)>;

// Samples a thread takes at a time: about half a millisecond of notch samples, so that each
// core gets many blocks and all of them finish close together.
constexpr std::uint64_t kBlock = 1024;

// Receives one block's figures from worker number `worker`, figure after figure (figure f of
// sample first + i at figures[f * count + i]); called from every worker at once.
using BlockSink = std::function<void(unsigned worker, std::uint64_t first, std::uint64_t count,
                                     std::span<const float> figures)>;

struct Sampling {
  std::span<const TolerancedPart> parts;
  int figureCount;
  const FigureFunction& evaluate;
  unsigned threads;
};

// Evaluates samples `first` to `last` of `draws` on up to `threads` threads. The blocks are
// drawn in order under one lock, so sample s gets the generator's s-th values whichever thread
// evaluates it; drawing costs a few nanoseconds a part against the figures' hundreds. With
// `sample`, one thread calls it for every sample in order.
void evaluateSamples(const Sampling& sampling, PartDraws& draws, std::uint64_t first,
                     std::uint64_t last, const SampleHook& sample, const BlockSink& sink) {
  std::mutex drawing;
  std::uint64_t next = first;
  std::atomic<bool> failed = false;
  std::exception_ptr failure;
  const std::size_t partCount = sampling.parts.size();
  const auto figureCount = static_cast<std::size_t>(sampling.figureCount);
  const auto work = [&](unsigned worker) {
    try {
      std::vector<std::uint64_t> outputs(kBlock * partCount);
      std::vector<double> values(kBlock * partCount), figures(figureCount);
      std::vector<float> block(kBlock * figureCount);
      while (!failed.load(std::memory_order_relaxed)) {
        std::uint64_t start = 0;
        std::size_t count = 0;  // at most a block
        {
          const std::lock_guard hold(drawing);
          if (next == last) break;
          start = next;
          count = static_cast<std::size_t>(std::min(kBlock, last - next));
          next += count;
          draws.nextOutputs(std::span(outputs).first(count * partCount));
        }
        draws.valuesOf(std::span(outputs).first(count * partCount), values);
        for (std::size_t i = 0; i < count; ++i) {
          const auto set = std::span<const double>(values).subspan(i * partCount, partCount);
          sampling.evaluate(set, figures);
          for (std::size_t f = 0; f < figureCount; ++f) {
            block[f * count + i] = static_cast<float>(figures[f]);
          }
          if (sample) sample(set, figures);
        }
        sink(worker, start, count, std::span<const float>(block).first(count * figureCount));
      }
    } catch (...) {
      const std::lock_guard hold(drawing);
      if (!failure) failure = std::current_exception();
      failed = true;
    }
  };
  const std::uint64_t blocks = (last - first + kBlock - 1) / kBlock;
  const unsigned threads =
      sample ? 1 : static_cast<unsigned>(std::min<std::uint64_t>(sampling.threads, blocks));
  std::vector<std::thread> helpers;
  helpers.reserve(threads);
  try {
    for (unsigned worker = 1; worker < threads; ++worker) helpers.emplace_back(work, worker);
  } catch (const std::system_error&) {
    // No more threads to be had: those started share the blocks.
  }
  work(0);
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

// Where the p point of n values lies: the order statistic `below` (0-based), and when
// `fraction` is not 0 the way on to the next one.
struct Point {
  std::uint64_t below;
  double fraction;
  bool needsNext;
};

Point pointOf(double p, std::uint64_t n) {
  const double position = p * static_cast<double>(n - 1);
  const auto below = static_cast<std::uint64_t>(position);
  const double fraction = position - static_cast<double>(below);
  return {below, fraction, fraction != 0 && below + 1 < n};
}

double interpolate(const Point& point, double low, double high) {
  return point.needsNext ? low + point.fraction * (high - low) : low;
}

constexpr double kPoints[] = {0.05, 0.50, 0.95};

// std::bit_cast, which not every library has yet.
template <typename To, typename From>
To bitsOf(From from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

// A single's place among all singles as an unsigned number: from -infinity up to +infinity,
// -0 and +0 as one, as `<` orders them.
std::uint32_t orderKey(float value) {
  if (value == 0) value = 0;
  const auto bits = bitsOf<std::uint32_t>(value);
  const auto negative = static_cast<std::uint32_t>(bitsOf<std::int32_t>(bits) >> 31);
  return bits ^ (negative | 0x80000000u);
}

float fromKey(std::uint32_t key) {
  return bitsOf<float>(key & 0x80000000u ? key & 0x7FFFFFFFu : ~key);
}

// The values of one figure from key `low` to key `high`, both included, and how many lie
// below. It holds them while there are at most `cap`, or counts them in `kBins` bins.
constexpr std::uint64_t kBins = 4096;

struct Window {
  int figure;
  std::uint32_t low, high;
  std::uint64_t binWidth = 0;  // 0: holds the values
};

// One worker's part of a window.
struct Tally {
  std::uint64_t below = 0, inside = 0;
  std::vector<float> held;
  std::vector<std::uint64_t> bins;
};

// The windows of one pass and every worker's tallies of them. The workers share only the count
// of values held, so that all of them stop holding once a window has more than `cap`.
class WindowCount {
 public:
  WindowCount(std::vector<Window> windows, unsigned workers, std::uint64_t cap)
      : windows_(std::move(windows)), cap_(cap), held_(windows_.size()), tallies_(workers) {
    for (std::vector<Tally>& tallies : tallies_) {
      tallies.resize(windows_.size());
      for (std::size_t k = 0; k < windows_.size(); ++k) {
        if (windows_[k].binWidth != 0) tallies[k].bins.resize(kBins);
      }
    }
  }

  void add(unsigned worker, int figure, std::span<const float> values) {
    for (std::size_t k = 0; k < windows_.size(); ++k) {
      const Window& window = windows_[k];
      if (window.figure != figure) continue;
      Tally& tally = tallies_[worker][k];
      const bool holding = window.binWidth == 0 && !overflowed(k);
      const std::uint64_t heldBefore = tally.held.size();
      // Without a branch on the side of `low`, which a window around the median would
      // mispredict for every other value; few values lie inside.
      const std::uint32_t width = window.high - window.low;
      std::uint64_t below = 0;
      for (float value : values) {
        const std::uint32_t key = orderKey(value);
        below += key < window.low;
        if (key - window.low <= width) {
          ++tally.inside;
          if (window.binWidth != 0) {
            ++tally.bins[(key - window.low) / window.binWidth];
          } else if (holding) {
            tally.held.push_back(value);
          }
        }
      }
      tally.below += below;
      if (holding) held_[k].fetch_add(tally.held.size() - heldBefore, std::memory_order_relaxed);
      if (overflowed(k) && !tally.held.empty()) std::vector<float>().swap(tally.held);
    }
  }

  // One window's tallies summed; its values in `held` only if it held all of them.
  struct Total {
    std::uint64_t below = 0, inside = 0;
    bool holdsAll = false;
    std::vector<float> held;
    std::vector<std::uint64_t> bins;
  };

  Total total(std::size_t k) {
    Total total;
    total.holdsAll = windows_[k].binWidth == 0 && !overflowed(k);
    if (windows_[k].binWidth != 0) total.bins.resize(kBins);
    if (total.holdsAll) total.held.reserve(static_cast<std::size_t>(held_[k].load()));
    for (std::vector<Tally>& tallies : tallies_) {
      Tally& tally = tallies[k];
      total.below += tally.below;
      total.inside += tally.inside;
      for (std::size_t b = 0; b < tally.bins.size(); ++b) total.bins[b] += tally.bins[b];
      total.held.insert(total.held.end(), tally.held.begin(), tally.held.end());
      std::vector<float>().swap(tally.held);
    }
    return total;
  }

  const Window& window(std::size_t k) const { return windows_[k]; }
  std::size_t size() const { return windows_.size(); }

 private:
  bool overflowed(std::size_t k) const { return held_[k].load(std::memory_order_relaxed) > cap_; }

  std::vector<Window> windows_;
  std::uint64_t cap_;
  std::vector<std::atomic<std::uint64_t>> held_;
  std::vector<std::vector<Tally>> tallies_;
};

// One order statistic of one figure still to find: it lies from key `low` to key `high`, among
// `inside` values in that range.
struct Search {
  int figure;
  std::uint64_t rank;
  std::uint32_t low, high;
  std::uint64_t inside;
  bool found = false;
  float value = 0;
};

// Settles what a window's total says of `search` (within `window`): its value when the window
// held every value and the rank is among them, else where to look next.
void narrow(Search& search, const Window& window, WindowCount::Total& total,
            std::uint64_t samples) {
  const std::uint64_t rank = search.rank;
  if (rank < total.below) {
    search.low = 0, search.high = window.low - 1;
    search.inside = total.below;
  } else if (rank >= total.below + total.inside) {
    search.low = window.high + 1, search.high = std::numeric_limits<std::uint32_t>::max();
    search.inside = samples - total.below - total.inside;
  } else if (total.holdsAll) {
    const auto nth = total.held.begin() + static_cast<std::ptrdiff_t>(rank - total.below);
    std::nth_element(total.held.begin(), nth, total.held.end());
    search.found = true, search.value = *nth;
    return;
  } else if (window.binWidth != 0) {
    std::uint64_t below = total.below;
    std::size_t bin = 0;
    while (below + total.bins[bin] <= rank) below += total.bins[bin++];
    const std::uint64_t low = window.low + bin * window.binWidth;
    search.low = static_cast<std::uint32_t>(low);
    search.high =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(window.high, low + window.binWidth - 1));
    search.inside = total.bins[bin];
  } else {
    search.low = window.low, search.high = window.high;
    search.inside = total.inside;
  }
  if (search.low == search.high) search.found = true, search.value = fromKey(search.low);
}

// Puts the order statistics at `ranks` (ascending, of the whole draw) into `found`, given the
// values that hold ranks `first` on: the middle one first, then each side within its part.
void select(std::span<float> values, std::uint64_t first, std::span<const std::uint64_t> ranks,
            std::span<float> found) {
  if (ranks.empty()) return;
  const std::size_t middle = ranks.size() / 2;
  const auto at = static_cast<std::size_t>(ranks[middle] - first);
  if (at == 0) {
    std::iter_swap(values.begin(), std::min_element(values.begin(), values.end()));
  } else {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at),
                     values.end());
  }
  found[middle] = values[at];
  select(values.first(at), first, ranks.first(middle), found.first(middle));
  select(values.subspan(at + 1), ranks[middle] + 1, ranks.subspan(middle + 1),
         found.subspan(middle + 1));
}

// The order statistics at `ranks` (ascending) of `values`, which it reorders.
std::vector<float> orderStatistics(std::span<float> values, std::span<const std::uint64_t> ranks) {
  std::vector<float> found(ranks.size());
  select(values, 0, ranks, found);
  return found;
}

// The ranks that the three points need of n values, ascending.
std::vector<std::uint64_t> ranksOf(std::uint64_t n) {
  std::vector<std::uint64_t> ranks;
  for (double p : kPoints) {
    const Point point = pointOf(p, n);
    ranks.push_back(point.below);
    if (point.needsNext) ranks.push_back(point.below + 1);
  }
  std::sort(ranks.begin(), ranks.end());
  ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
  return ranks;
}

Percentiles percentilesFrom(std::uint64_t n, std::span<const std::uint64_t> ranks,
                            std::span<const float> statistics) {
  const auto at = [&](std::uint64_t rank) {
    return static_cast<double>(
        statistics[std::lower_bound(ranks.begin(), ranks.end(), rank) - ranks.begin()]);
  };
  double points[3];
  for (int i = 0; i < 3; ++i) {
    const Point point = pointOf(kPoints[i], n);
    points[i] = interpolate(point, at(point.below), point.needsNext ? at(point.below + 1) : 0);
  }
  return {points[0], points[1], points[2]};
}

// The ranks of the pilot's values around which to look for rank `rank` of all `samples`: 8
// standard deviations of the pilot's order statistic either side, and a few values more.
std::pair<std::uint64_t, std::uint64_t> pilotRanks(std::uint64_t rank, std::uint64_t samples,
                                                   std::uint64_t pilot) {
  const double q = static_cast<double>(rank) / static_cast<double>(samples - 1);
  const double centre = q * static_cast<double>(pilot - 1);
  const double margin = 8 * std::sqrt(static_cast<double>(pilot) * q * (1 - q)) + 16;
  const double last = static_cast<double>(pilot - 1);
  return {static_cast<std::uint64_t>(std::clamp(std::floor(centre - margin), 0.0, last)),
          static_cast<std::uint64_t>(std::clamp(std::ceil(centre + margin), 0.0, last))};
}

// The samples held whole: a sixteenth of the draw, from 2^16 to 2^21 of them, as many as the
// settings allow.
std::uint64_t pilotSize(std::uint64_t samples, int figureCount, std::uint64_t heldValues) {
  const std::uint64_t share = std::clamp<std::uint64_t>(samples / 16, 1 << 16, 1 << 21);
  return std::clamp<std::uint64_t>(heldValues / static_cast<std::uint64_t>(figureCount), 1,
                                   std::min(samples, share));
}

// The first samples held as a pilot: all of them for a small draw, whose percentiles they
// give; otherwise a window of every point's ranks from them, and the rest of the draw counted
// against those windows.
std::vector<Percentiles> drawAndCount(const Sampling& sampling, std::uint64_t samples,
                                      std::uint64_t seed, const SampleHook& sample,
                                      std::uint64_t heldValues) {
  const auto figureCount = static_cast<std::uint64_t>(sampling.figureCount);
  const std::uint64_t pilot = pilotSize(samples, sampling.figureCount, heldValues);
  const unsigned workers = std::max(1u, sampling.threads);
  // The pilot is held in memory, so its counts fit a size_t.
  std::vector<std::vector<float>> drawn(static_cast<std::size_t>(figureCount));
  for (std::vector<float>& figure : drawn) figure.resize(static_cast<std::size_t>(pilot));
  PartDraws draws(sampling.parts, seed);
  evaluateSamples(
      sampling, draws, 0, pilot, sample,
      [&](unsigned, std::uint64_t first, std::uint64_t count, std::span<const float> f) {
        for (std::size_t i = 0; i < drawn.size(); ++i) {
          std::copy_n(f.begin() + static_cast<std::ptrdiff_t>(i * count), count,
                      drawn[i].begin() + static_cast<std::ptrdiff_t>(first));
        }
      });

  const std::vector<std::uint64_t> ranks = ranksOf(samples);
  if (pilot == samples) {
    std::vector<Percentiles> result;
    for (std::vector<float>& figure : drawn) {
      result.push_back(percentilesFrom(samples, ranks, orderStatistics(figure, ranks)));
    }
    return result;
  }

  // A window for each point: from below its lower rank to above its upper one.
  std::vector<Window> windows;
  std::vector<Search> searches;
  for (int f = 0; f < sampling.figureCount; ++f) {
    std::vector<std::uint64_t> bounds;
    for (double p : kPoints) {
      const Point point = pointOf(p, samples);
      bounds.push_back(pilotRanks(point.below, samples, pilot).first);
      bounds.push_back(pilotRanks(point.below + (point.needsNext ? 1 : 0), samples, pilot).second);
    }
    std::vector<std::uint64_t> sorted = bounds;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    const std::vector<float> at = orderStatistics(drawn[f], sorted);
    const auto keyAt = [&](std::uint64_t rank) {
      return orderKey(at[std::lower_bound(sorted.begin(), sorted.end(), rank) - sorted.begin()]);
    };
    for (std::size_t i = 0; i < bounds.size(); i += 2) {
      windows.push_back({f, keyAt(bounds[i]), keyAt(bounds[i + 1])});
    }
    for (std::uint64_t rank : ranks) searches.push_back({f, rank, 0, 0, 0});
  }
  const std::uint64_t cap = std::max<std::uint64_t>(1, heldValues / windows.size());
  WindowCount count(windows, workers, cap);
  for (int f = 0; f < sampling.figureCount; ++f) {
    count.add(0, f, drawn[f]);
    std::vector<float>().swap(drawn[f]);
  }
  const BlockSink tally = [&](unsigned worker, std::uint64_t, std::uint64_t n,
                              std::span<const float> f) {
    for (int i = 0; i < sampling.figureCount; ++i) {
      count.add(worker, i, f.subspan(static_cast<std::size_t>(i * n), static_cast<std::size_t>(n)));
    }
  };
  evaluateSamples(sampling, draws, pilot, samples, sample, tally);

  // Each rank from the window of its point, the windows in the order of the points.
  std::vector<WindowCount::Total> totals;
  for (std::size_t k = 0; k < count.size(); ++k) totals.push_back(count.total(k));
  for (Search& search : searches) {
    const auto first = static_cast<std::size_t>(search.figure) * std::size(kPoints);
    std::size_t k = first;
    for (std::size_t i = 0; i < std::size(kPoints); ++i) {
      const Point point = pointOf(kPoints[i], samples);
      if (search.rank == point.below || (point.needsNext && search.rank == point.below + 1)) {
        k = first + i;
      }
    }
    narrow(search, count.window(k), totals[k], samples);
  }
  totals.clear();

  // A point outside its window, or in one with too many values to hold: the draw again, each
  // time either holding what lies in the narrowed range or counting it in finer bins.
  // Each pass holds a range or cuts it into kBins, so 32-bit keys take at most three; a figure
  // that changes from one draw of a seed to the next would keep it looking.
  for (int pass = 0;; ++pass) {
    std::vector<Search*> open;
    for (Search& search : searches) {
      if (!search.found) open.push_back(&search);
    }
    if (open.empty()) break;
    if (pass == 4) throw std::logic_error("the figures differ between draws of the same seed");
    const std::uint64_t openCap = std::max<std::uint64_t>(1, heldValues / open.size());
    std::vector<Window> again;
    for (const Search* search : open) {
      const std::uint64_t width = std::uint64_t{search->high} - search->low + 1;
      again.push_back({search->figure, search->low, search->high,
                       search->inside <= openCap ? 0 : (width + kBins - 1) / kBins});
    }
    WindowCount recount(again, workers, openCap);
    PartDraws redraws(sampling.parts, seed);
    evaluateSamples(
        sampling, redraws, 0, samples, {},
        [&](unsigned worker, std::uint64_t, std::uint64_t n, std::span<const float> f) {
          for (int i = 0; i < sampling.figureCount; ++i) {
            recount.add(worker, i,
                        f.subspan(static_cast<std::size_t>(i * n), static_cast<std::size_t>(n)));
          }
        });
    for (std::size_t k = 0; k < open.size(); ++k) {
      WindowCount::Total total = recount.total(k);
      narrow(*open[k], recount.window(k), total, samples);
    }
  }

  std::vector<Percentiles> result;
  for (int f = 0; f < sampling.figureCount; ++f) {
    std::vector<float> statistics;
    for (const Search& search : searches) {
      if (search.figure == f) statistics.push_back(search.value);
    }
    result.push_back(percentilesFrom(samples, ranks, statistics));
  }
  return result;
}

}  // namespace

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

Twister::Twister(std::uint64_t seed) {
  words_[0] = seed;
  for (std::size_t i = 1; i < kWords; ++i) {
    words_[i] = 6364136223846793005u * (words_[i - 1] ^ (words_[i - 1] >> 62)) + i;
  }
}

void Twister::twist() {
  constexpr std::size_t kShift = 156;
  constexpr std::uint64_t kUpper = ~std::uint64_t{0} << 31, kLower = ~kUpper;
  const auto mixed = [](std::uint64_t upper, std::uint64_t lower, std::uint64_t far) {
    const std::uint64_t y = (upper & kUpper) | (lower & kLower);
    return far ^ (y >> 1) ^ (0xB5026F5AA96619E9u & (0 - (y & 1)));
  };
  std::size_t k = 0;
  for (; k < kWords - kShift; ++k) words_[k] = mixed(words_[k], words_[k + 1], words_[k + kShift]);
  for (; k < kWords - 1; ++k) {
    words_[k] = mixed(words_[k], words_[k + 1], words_[k + kShift - kWords]);
  }
  words_[k] = mixed(words_[k], words_[0], words_[kShift - 1]);
  next_ = 0;
}

std::uint64_t Twister::operator()() {
  if (next_ == kWords) twist();
  std::uint64_t z = words_[next_++];
  z ^= (z >> 29) & 0x5555555555555555u;
  z ^= (z << 17) & 0x71D67FFFEDA60000u;
  z ^= (z << 37) & 0xFFF7EEE000000000u;
  return z ^ (z >> 43);
}

void Twister::fill(std::span<std::uint64_t> outputs) {
  for (std::uint64_t& output : outputs) output = (*this)();
}

namespace {

// A part's value from one output of the generator.
double valueOf(const TolerancedPart& part, std::uint64_t output) {
  const double u = static_cast<double>(output >> 11) * 0x1p-53;
  return part.nominal * (1 + part.tolerance * (2 * u - 1));
}

}  // namespace

PartDraws::PartDraws(std::span<const TolerancedPart> parts, std::uint64_t seed)
    : parts_(parts), engine_(seed) {}

void PartDraws::valuesOf(std::span<const std::uint64_t> outputs, std::span<double> values) const {
  for (std::size_t i = 0; i < outputs.size(); i += parts_.size()) {
    for (std::size_t p = 0; p < parts_.size(); ++p)
      values[i + p] = valueOf(parts_[p], outputs[i + p]);
  }
}

void PartDraws::next(std::span<double> values) {
  for (std::size_t p = 0; p < parts_.size(); ++p) values[p] = valueOf(parts_[p], engine_());
}

double percentile(std::span<float> values, double p) {
  if (values.empty()) return NAN;
  const Point point = pointOf(p, values.size());
  const auto below = values.begin() + static_cast<std::ptrdiff_t>(point.below);
  std::nth_element(values.begin(), below, values.end());
  if (!point.needsNext) return *below;
  return interpolate(point, *below, *std::min_element(below + 1, values.end()));
}

unsigned usableCores() {
#ifndef __EMSCRIPTEN__  // the web page has one thread and no scheduler to ask
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&cores));
  }
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

std::vector<Percentiles> monteCarlo(std::span<const TolerancedPart> parts, int figureCount,
                                    const FigureFunction& evaluate, std::uint64_t samples,
                                    std::uint64_t seed, const SampleHook& sample,
                                    const MonteCarloSettings& settings) {
  if (samples == 0 || figureCount == 0) {
    return std::vector<Percentiles>(figureCount, {NAN, NAN, NAN});
  }
  // More threads than a large machine's cores would only cost their tallies.
  const unsigned threads =
      settings.threads != 0 ? std::min(settings.threads, 1024u) : usableCores();
  const Sampling sampling{parts, figureCount, evaluate, threads};
  return drawAndCount(sampling, samples, seed, sample,
                      std::max<std::uint64_t>(settings.heldValues, 1));
}

}  // namespace tolvanek
