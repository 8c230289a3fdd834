// The lines of a design batch as people and spreadsheets write them: a byte order mark, a
// header in any case, quoted fields, digit groups, comment and blank lines, and lines too long
// to be designs.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvanek {

// No design needs a line this long; a longer one is skipped unread, so a runaway line (a file
// without line ends, a wrong file) costs no more memory than this.
constexpr std::size_t kLongestBatchLine = 64 * 1024;

enum class BatchLineRead { line, tooLong, end };

// Reads a batch line by line, without the line ends (LF or CR LF). A line longer than
// kLongestBatchLine is read past to its end and given as tooLong, its text dropped; the end of
// the input, or a read that fails (in.bad()), is `end`.
class BatchLineReader {
 public:
  explicit BatchLineReader(std::istream& in);
  BatchLineRead next(std::string& line);

 private:
  std::istream& in_;
  std::vector<char> buffer_;
};

// The UTF-8 byte order mark a spreadsheet may put before the first line.
std::string_view withoutByteOrderMark(std::string_view line);

// The fields of a line split at its commas, each trimmed of spaces and tabs; a field in double
// quotes may hold commas and "" for a quote. `fault` says why a line cannot be split (a quote
// left open, text after a closing quote); the fields are then split at every comma.
struct BatchFields {
  std::vector<std::string> fields;
  std::string fault;
};
BatchFields fieldsOf(std::string_view line);
// The same into `fields`, whose room is kept from line to line.
void fieldsOf(std::string_view line, BatchFields& fields);

// A line that is no design: nothing but spaces and commas (a spreadsheet's empty row), or a
// comment, its first character other than a space '#'.
bool isBlankOrComment(std::string_view line);

// The circuit's columns a line may have after its tolerance.
enum class CircuitColumn { sourceOhms, loadOhms, loadFarads };
inline constexpr std::string_view kCircuitColumnNames[] = {"source_ohms", "load_ohms",
                                                           "load_farads"};

// The columns of a batch's lines after the tolerance: without a header, source_ohms, load_ohms,
// load_farads; a header names those it has, in any order and case. `fault` says why a header
// cannot be read (a name that is no column, a column named twice).
struct BatchColumns {
  std::vector<CircuitColumn> circuit = {CircuitColumn::sourceOhms, CircuitColumn::loadOhms,
                                        CircuitColumn::loadFarads};
  std::string fault;
};

// The columns a header names when the fields are one ("kind,frequency,upper,tolerance" in any
// case, then circuit columns), none when they are a design.
std::optional<BatchColumns> headerColumnsOf(const std::vector<std::string>& fields);

// A number written with digit groups as a spreadsheet shows it ("1,000", "12,500.5") without
// them; any other text as it stands.
std::string withoutDigitGroups(std::string_view number);

}  // namespace tolvanek
