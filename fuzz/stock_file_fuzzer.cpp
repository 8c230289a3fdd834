// A stock file of any bytes: it reads as values ascending, each once, every one above 0 and
// finite, or it is refused in one line that names the file. The first byte picks ohms or farads.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "command/filter_design.h"
#include "command/stock_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvanek;
  if (size == 0) return 0;
  const StockUnit unit = (data[0] & 1) != 0 ? StockUnit::farads : StockUnit::ohms;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  try {
    const std::vector<double> values = stockValuesOf(in, "stock.txt", unit);
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (!(values[i] > 0) || !std::isfinite(values[i])) std::abort();
      if (i > 0 && !(values[i - 1] < values[i])) std::abort();
    }
  } catch (const UsageFault& fault) {
    if (fault.message.find('\n') != std::string::npos) std::abort();
    if (fault.message.rfind("stock file \"stock.txt\", line ", 0) != 0) std::abort();
  }
  return 0;
}
