// Reading and splitting a batch's lines.

#include "command/batch_lines.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <limits>

#include "console/printable_text.h"

namespace tolvanek {
namespace {

// Turns the raw bytes of a batch into lines, fields and column choices. The reader hands out one
// line at a time from a buffer of fixed size; the other functions keep no state and work on text
// they are given. A line is split into trimmed fields, and those fields can then be tested for
// being a header, which settles what the columns after the tolerance mean. Text that breaks the
// rules is reported in a `fault` string beside the result, not thrown.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kSpaces = " \t";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kSpaces);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

std::vector<std::string> splitAtEveryComma(std::string_view line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    // On the last field `comma` is npos, so the count is huge and substr cuts it to what is left.
    // An empty line gives one empty field.
    fields.emplace_back(trimmed(line.substr(start, comma - start)));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool sameLetters(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast matters: std::tolower is undefined for a negative char, which a UTF-8 byte can be.
    // `lower` must already be in lower case, as only `text` is folded.
    if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  }
  return true;
}

}  // namespace

BatchLineReader::BatchLineReader(std::istream& in) : in_(in), buffer_(kLongestBatchLine + 2) {}

BatchLineRead BatchLineReader::next(std::string& line) {
  line.clear();
  // Room for the longest line and its CR; getline stores at most size - 1 bytes.
  in_.getline(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  if (in_.bad() || (in_.eof() && in_.gcount() == 0)) return BatchLineRead::end;
  if (in_.fail()) {  // the buffer filled before the line ended
    // ignore() reads nothing while the fail bit is set, so the state is cleared first. If the
    // input ends during the skip, this line is still tooLong and the next call gives `end`.
    in_.clear();
    in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return in_.bad() ? BatchLineRead::end : BatchLineRead::tooLong;
  }
  // gcount() counts the line end when there was one; the last line may have none.
  std::size_t length = static_cast<std::size_t>(in_.gcount()) - (in_.eof() ? 0 : 1);
  if (length > 0 && buffer_[length - 1] == '\r') --length;
  // A line of 65,537 bytes without a CR just fits the buffer, so getline does not fail and the
  // limit has to be checked here.
  if (length > kLongestBatchLine) return BatchLineRead::tooLong;
  line.assign(buffer_.data(), length);
  return BatchLineRead::line;
}

std::string_view withoutByteOrderMark(std::string_view line) {
  return line.starts_with(kByteOrderMark) ? line.substr(kByteOrderMark.size()) : line;
}

BatchFields fieldsOf(std::string_view line) {
  BatchFields result;
  fieldsOf(line, result);
  return result;
}

void fieldsOf(std::string_view line, BatchFields& result) {
  result.fields.clear();
  result.fault.clear();
  // Drops the fields gathered so far and splits the whole line again, so a faulty line still shows
  // its parts.
  const auto fault = [&result, line](std::string text) {
    result.fields = splitAtEveryComma(line);
    result.fault = std::move(text);
  };
  std::size_t at = 0;
  for (;;) {
    while (at < line.size() && kSpaces.find(line[at]) != std::string_view::npos) ++at;
    std::string field;
    if (at < line.size() && line[at] == '"') {
      bool closed = false;
      for (++at; at < line.size() && !closed; ++at) {
        if (line[at] != '"') {
          field += line[at];
        } else if (at + 1 < line.size() && line[at + 1] == '"') {
          field += '"';
          ++at;
        } else {
          // The loop's own ++at still runs after this, leaving `at` just past the closing quote.
          closed = true;
        }
      }
      const std::string number = std::to_string(result.fields.size() + 1);
      if (!closed) return fault("field " + number + " opens a quote that is not closed");
      while (at < line.size() && kSpaces.find(line[at]) != std::string_view::npos) ++at;
      if (at < line.size() && line[at] != ',') {
        return fault("field " + number + " has text after its closing quote");
      }
    } else {
      const std::size_t comma = std::min(line.find(',', at), line.size());
      field = trimmed(line.substr(at, comma - at));
      at = comma;
    }
    result.fields.push_back(std::move(field));
    // Checked before stepping over the comma, so a trailing comma yields a last empty field: "a,"
    // gives "a" and "".
    if (at >= line.size()) return;
    ++at;  // past the comma
  }
}

bool isBlankOrComment(std::string_view line) {
  const std::size_t first = line.find_first_not_of(kSpaces);
  if (first == std::string_view::npos || line[first] == '#') return true;
  return line.find_first_not_of(" \t,") == std::string_view::npos;
}

std::optional<BatchColumns> headerColumnsOf(const std::vector<std::string>& fields) {
  constexpr std::string_view kNames[] = {"kind", "frequency", "upper", "tolerance"};
  if (fields.size() < std::size(kNames)) return std::nullopt;
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    if (!sameLetters(fields[i], kNames[i])) return std::nullopt;
  }
  BatchColumns columns;
  // BatchColumns starts with the three default columns; a header replaces them, and one with only
  // the four names leaves none.
  columns.circuit.clear();
  // Empty fields to the right of the header are a spreadsheet's, as on its lines.
  std::size_t count = fields.size();
  while (count > std::size(kNames) && fields[count - 1].empty()) --count;
  for (std::size_t i = std::size(kNames); i < count; ++i) {
    const auto* named =
        std::find_if(std::begin(kCircuitColumnNames), std::end(kCircuitColumnNames),
                     [&](std::string_view name) { return sameLetters(fields[i], name); });
    const std::string place = "the header's column " + std::to_string(i + 1);
    if (named == std::end(kCircuitColumnNames)) {
      columns.fault =
          place + ", " + quotedText(fields[i]) + ", is not source_ohms, load_ohms or load_farads";
      return columns;
    }
    // The cast holds only while kCircuitColumnNames lists its names in the order of the
    // CircuitColumn values.
    const auto column = static_cast<CircuitColumn>(named - std::begin(kCircuitColumnNames));
    if (std::find(columns.circuit.begin(), columns.circuit.end(), column) !=
        columns.circuit.end()) {
      columns.fault = place + " names " + std::string(*named) + " a second time";
      return columns;
    }
    columns.circuit.push_back(column);
  }
  return columns;
}

// Accepts one to three leading digits, then groups of exactly three. "12,500.5" passes its one
// group, stops at the point and becomes "12500.5"; "1234,567", "1,0000" and "-1,000" come back
// unchanged.
std::string withoutDigitGroups(std::string_view number) {
  std::size_t at = 0;
  while (at < number.size() && isDigit(number[at])) ++at;
  if (at == 0 || at > 3) return std::string(number);
  bool grouped = false;
  while (at < number.size() && number[at] == ',') {
    const bool group = at + 3 < number.size() && isDigit(number[at + 1]) &&
                       isDigit(number[at + 2]) && isDigit(number[at + 3]) &&
                       (at + 4 == number.size() || !isDigit(number[at + 4]));
    if (!group) return std::string(number);
    at += 4;
    grouped = true;
  }
  // A comma left after the groups, as in "1,000.5,2", means the text is not one grouped number.
  if (!grouped || number.find(',', at) != std::string_view::npos) return std::string(number);
  std::string plain;
  for (char c : number) {
    if (c != ',') plain += c;
  }
  return plain;
}

}  // namespace tolvanek
