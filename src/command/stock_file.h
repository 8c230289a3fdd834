// Stock files: the values of the parts at hand, one a line, as a bill of materials or a drawer's
// label writes them ("4k7", "100n", "2u2", "4R7", "2.2uF"), with comments and blank lines.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string_view>
#include <vector>

namespace tolvanek {

enum class StockUnit { ohms, farads };

// A value of a stock line: a number as frequencies are written with the unit's sign in place of
// "Hz" ("4k7", "4.7 kOhm", "100n", "2.2uF"), or for a resistance the letter R as its decimal
// point ("4R7", "R47"). Nothing for any other text, or a value that is not above 0.
std::optional<double> stockValueOf(std::string_view text, StockUnit unit);

// The values of a stock file's text, ascending and each once. A line holds one value, or
// nothing but blanks; a "#" starts a comment to the line's end; lines end in LF or CR LF, and a
// UTF-8 byte order mark may open the file. Any other line is a UsageFault naming `name`, the
// line's number and its text.
std::vector<double> stockValuesOf(std::istream& in, std::string_view name, StockUnit unit);

// The same read from the file at `path`, named as typed; a file that cannot be read is a
// UsageFault with the reason.
std::vector<double> readStockFile(const std::filesystem::path& path, StockUnit unit);

}  // namespace tolvanek
