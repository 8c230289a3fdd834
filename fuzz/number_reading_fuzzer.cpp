// Number reading and printing: any entry text either reads as a number or fails with one of
// the two errors the reading has; any single prints as a short number text.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/number_text.h"
#include "console/program_end.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvanek;
  const Text text(reinterpret_cast<const char*>(data), size);
  try {
    const double value = numericValue(text);
    if (std::isnan(value)) std::abort();  // a number text never reads as NaN
  } catch (const ConsoleError& error) {
    if (error.number != 6 && error.number != 13) std::abort();
  }
  if (size >= 4) {
    float value;
    std::memcpy(&value, data, sizeof value);
    const Text printed = numberText(value);
    // Sign or blank, at most 7 digits with a point and an exponent, one blank behind.
    if (printed.size() < 3 || printed.size() > 16 || printed.back() != ' ') std::abort();
    if (std::isfinite(value)) {
      // The printed text reads back to a value within the seven digits' rounding.
      const double back = numericValue(printed);
      if (std::fabs(back - value) > std::fabs(static_cast<double>(value)) * 1e-6 + 1e-44) {
        std::abort();
      }
    }
  }
  return 0;
}
