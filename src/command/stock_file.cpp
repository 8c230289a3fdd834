// The reading of stock files.

#include "command/stock_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <istream>
#include <string>

#include "command/filter_design.h"
#include "command/float_chars.h"
#include "command/frequency_reader.h"
#include "console/printable_text.h"

namespace tolvanek {
namespace {

// A bad line is quoted up to this many bytes, so that a runaway line stays one line to read.
constexpr std::size_t kQuotedLength = 60;
// No value needs a line this long. A longer one ends the reading there: a file without line
// ends (a wrong file, a device) is refused after this many bytes, not read to its end.
constexpr std::size_t kLongestLine = 1024;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::string quotedLine(std::string_view text) {
  if (text.size() <= kQuotedLength) return quotedText(text);
  // Cut at the start of a character, not inside one.
  std::size_t cut = kQuotedLength;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return quotedText(text.substr(0, cut)) + "...";
}

// "4R7" and "R47": the letter R as the decimal point of a resistance (IEC 60062).
std::optional<double> letterRValue(std::string_view text) {
  const std::size_t r = text.find_first_of("Rr");
  if (r == std::string_view::npos || r + 1 == text.size()) return std::nullopt;
  const std::string_view whole = text.substr(0, r), fraction = text.substr(r + 1);
  const auto digitsOnly = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digitsOnly(whole) || !digitsOnly(fraction)) return std::nullopt;
  const std::string number =
      (whole.empty() ? "0" : std::string(whole)) + "." + std::string(fraction);
  double value = 0;
  const auto [end, error] = readDouble(number.data(), number.data() + number.size(), value);
  if (error != std::errc{} || end != number.data() + number.size()) return std::nullopt;
  return value;
}

std::string lineFault(std::string_view name, std::size_t line, std::string_view what) {
  return "stock file " + quotedText(name) + ", line " + std::to_string(line) + ": " +
         std::string(what);
}

}  // namespace

std::optional<double> stockValueOf(std::string_view text, StockUnit unit) {
  constexpr std::string_view kOhms[] = {"ohms", "ohm", "\u03a9", "r"};
  constexpr std::string_view kFarads[] = {"f"};
  std::optional<double> value;
  if (unit == StockUnit::ohms) {
    value = letterRValue(text);
    if (!value) value = readQuantity(text, kOhms);
  } else {
    value = readQuantity(text, kFarads);
  }
  if (!value || !(*value > 0) || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::vector<double> stockValuesOf(std::istream& in, std::string_view name, StockUnit unit) {
  const char* examples = unit == StockUnit::ohms ? "a resistance above 0: write it as 4R7, 470, "
                                                   "4k7, 1M or 2.2 kOhm"
                                                 : "a capacitance above 0: write it as 47p, "
                                                   "4n7, 100n, 2u2 or 2.2uF";
  std::vector<double> values;
  // Room for the longest line, its CR and getline's terminating zero.
  char buffer[kLongestLine + 2];
  for (std::size_t number = 1;; ++number) {
    in.getline(buffer, sizeof buffer);
    if (in.bad() || (in.eof() && in.gcount() == 0)) break;
    if (in.fail()) {
      throw UsageFault{
          lineFault(name, number, "longer than " + std::to_string(kLongestLine) + " bytes")};
    }
    // gcount() counts the line end when there was one; the last line may have none.
    std::size_t length = static_cast<std::size_t>(in.gcount()) - (in.eof() ? 0 : 1);
    if (length > 0 && buffer[length - 1] == '\r') --length;
    std::string_view text(buffer, length);
    if (number == 1 && text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    text = trimmed(text.substr(0, text.find('#')));
    if (text.empty()) continue;
    const std::optional<double> value = stockValueOf(text, unit);
    if (!value) {
      throw UsageFault{lineFault(name, number, quotedLine(text) + " is not " + examples)};
    }
    values.push_back(*value);
  }
  if (in.bad()) {
    throw UsageFault{"cannot read the stock file " + quotedText(name) + ": " +
                     std::strerror(errno)};
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

std::vector<double> readStockFile(const std::filesystem::path& path, StockUnit unit) {
  const std::string name = path.string();
  std::ifstream file(path, std::ios::binary);
  std::error_code folderError;
  if (file && std::filesystem::is_directory(path, folderError)) {
    throw UsageFault{"cannot read the stock file " + quotedText(name) + ": it is a folder"};
  }
  if (!file) {
    throw UsageFault{"cannot read the stock file " + quotedText(name) + ": " +
                     std::strerror(errno)};
  }
  return stockValuesOf(file, name, unit);
}

}  // namespace tolvanek
