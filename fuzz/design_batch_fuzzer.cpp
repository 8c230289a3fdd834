// The design batch on any bytes: every line gives at most one row, every CSV row has the
// header's columns, every JSON row parses, no row holds a control character (a JSON row may
// hold DEL), and the batch ends with 0 or 1. The first byte picks CSV or JSON.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>

#include "command/design_batch.h"
#include "fuzz_tables.h"

namespace {

// The number of fields of a CSV line whose quotes are balanced; -1 when they are not.
long fieldCount(const std::string& line) {
  long fields = 1;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) ++fields;
  }
  return quoted ? -1 : fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvanek;
  if (size == 0) return 0;
  const bool json = (data[0] & 1) != 0;
  const std::string batch(reinterpret_cast<const char*>(data) + 1, size - 1);
  static testing::FakeFileSystem files = [] {
    testing::FakeFileSystem tables;
    fuzzing::addTables(tables);
    return tables;
  }();
  std::istringstream in(batch);
  std::ostringstream out;
  std::ostringstream err;
  const int status = runDesignBatch(in, json, files, "/c", out, err);
  // 2 is a header the batch cannot take, refused before any row.
  if (status == 2 && out.str().empty()) return 0;
  if (status != 0 && status != 1) std::abort();
  std::istringstream rows(out.str());
  const long lines = static_cast<long>(std::count(batch.begin(), batch.end(), '\n')) + 1;
  long count = 0;
  long columns = 0;
  for (std::string row; std::getline(rows, row); ++count) {
    for (char c : row) {
      if (static_cast<unsigned char>(c) < 0x20 || (!json && c == 0x7F)) std::abort();
    }
    if (json) {
      if (!nlohmann::json::accept(row)) std::abort();
    } else if (count == 0) {
      columns = fieldCount(row);
    } else if (fieldCount(row) != columns) {
      std::abort();
    }
  }
  if (count - (json ? 0 : 1) > lines) std::abort();
  return 0;
}
