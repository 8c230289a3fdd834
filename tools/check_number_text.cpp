// Checks the program's number text of every one of the 2^32 singles against a formatter
// written from the rules alone (tests/support/number_text_oracle.h), on every core, and prints
// how many differ. Not part of the test run: it takes minutes on all cores.
//   check_number_text [FIRST LAST]    bit patterns, hexadecimal, both included (default all)

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/number_text.h"
#include "support/number_text_oracle.h"

// Splits an inclusive range of bit patterns into one contiguous share per thread and compares two
// formatters' texts for each pattern as whole strings, blanks included. Workers count privately
// and meet only at one mutex, which guards the totals and the sample mismatches. The results are
// printed after all workers are joined. The exit status is 0 for no mismatch, 1 for some and 2 for
// wrong usage.
int main(int argc, char** argv) {
  std::uint64_t first = 0;
  std::uint64_t last = 0xFFFFFFFFu;
  if (argc == 3) {
    first = std::strtoull(argv[1], nullptr, 16);
    last = std::strtoull(argv[2], nullptr, 16);
  } else if (argc != 1 || first > last) {
    std::fprintf(stderr, "usage: check_number_text [FIRST LAST]\n");
    return 2;
  }
  // hardware_concurrency() may return 0 when the count is unknown; at least one worker is needed,
  // and the shares divide by this number.
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::mutex lock;
  std::uint64_t mismatches = 0;
  std::uint64_t skipped = 0;
  std::vector<std::string> examples;
  std::vector<std::thread> workers;
  const std::uint64_t count = last - first + 1;
  for (unsigned t = 0; t < threads; ++t) {
    // `t` is copied because the loop goes on changing it; the rest is captured by reference and
    // outlives the workers, which are joined below.
    workers.emplace_back([&, t] {
      std::uint64_t ownMismatches = 0;
      std::uint64_t ownSkipped = 0;
      // Multiplying before dividing leaves no gap or overlap: 10 patterns on 4 threads split at 0,
      // 2, 5, 7 and 10. The 64-bit product has room for a count of 2^32.
      const std::uint64_t begin = first + count * t / threads;
      const std::uint64_t end = first + count * (t + 1) / threads;
      // The counter is 64 bits wide because `end` can be 2^32, which a 32-bit counter would never
      // reach.
      for (std::uint64_t bits = begin; bits < end; ++bits) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        const auto expected = tolvanek::oracle::numberTextOf(value);
        if (!expected) {
          ++ownSkipped;
          continue;
        }
        const std::string printed = tolvanek::numberText(value);
        if (printed != *expected) {
          ++ownMismatches;
          const std::lock_guard<std::mutex> guard(lock);
          // Keeps the first 20 to arrive from any thread, so their order can change between runs.
          if (examples.size() < 20) {
            char line[160];
            std::snprintf(line, sizeof line, "%08llX: printed |%s|, the rules give |%s|",
                          static_cast<unsigned long long>(bits), printed.c_str(),
                          expected->c_str());
            examples.emplace_back(line);
          }
        }
      }
      const std::lock_guard<std::mutex> guard(lock);
      mismatches += ownMismatches;
      skipped += ownSkipped;
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (const std::string& example : examples) std::printf("%s\n", example.c_str());
  // The first number includes those left out: 16,777,216 (2 signs times 2^23 fractions) in a full
  // run.
  std::printf("%llu singles on %u threads, %llu NaN or infinite left out: %llu mismatches\n",
              static_cast<unsigned long long>(count), threads,
              static_cast<unsigned long long>(skipped),
              static_cast<unsigned long long>(mismatches));
  return mismatches == 0 ? 0 : 1;
}
