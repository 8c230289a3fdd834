// A batch as spreadsheets write it, failure rows a spreadsheet can open safely, and running out
// of memory part-way.

#include "command/batch_lines.h"

#include <gtest/gtest.h>

#include <new>
#include <nlohmann/json.hpp>
#include <sstream>

#include "command/design_batch.h"
#include "platform/files/host_file_system.h"
#include "support/text_lines.h"

namespace tolvanek {
namespace {

using testing::csvFields;
using testing::linesOf;

// Feeds batches of filter designs to runDesignBatch from strings in memory and checks the status,
// the rows and the error text that come back. Most tests go through runBatch, which gathers the
// three results in a Batch; rows are then split with csvFields or parsed as JSON. The tables of
// cases pair an input with the fields its rows must show, for accepted lines as well as refused
// ones. The last test passes its own row sink instead, so that writing a row can throw part-way
// through the batch.
struct Batch {
  int status;
  std::vector<std::string> rows;  // without the header
  std::string err;
};

// Each call builds fresh streams, so no text carries over from one batch to the next.
Batch runBatch(const std::string& input, bool json = false) {
  HostFileSystem files;
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  // A braced initializer is evaluated from left to right, so err.str() is read after
  // runDesignBatch has filled the stream.
  Batch batch{runDesignBatch(in, json, files, TOLVANEK_BUILD_DRIVE_C, out, err), {}, err.str()};
  batch.rows = linesOf(out.str());
  // Only CSV output starts with a header row; in JSON the first row already belongs to a line of
  // input. The check for empty matters because erasing begin() of an empty vector is undefined.
  if (!json && !batch.rows.empty()) batch.rows.erase(batch.rows.begin());
  return batch;
}

// An accepted row shows its frequency as a plain number, a refused one as it was typed: 1k gives
// "1000" in the first and stays "1k" in the second.
struct SpreadsheetCase {
  const char* name;
  std::string input;
  int status;
  // Each row's kind, requested cutoff or lower frequency, upper frequency and error columns.
  std::vector<std::vector<std::string>> rows;
};

TEST(DesignBatchLines, ReadsWhatSpreadsheetsWrite) {
  const SpreadsheetCase cases[] = {
      {"byte order mark and a header in capitals",
       "\xEF\xBB\xBFKind,Frequency,Upper,Tolerance\r\nlowpass,1k,,5\r\n",
       0,
       {{"lowpass", "1000", "", ""}}},
      {"quoted header and fields",
       "\"KIND\",\"frequency\",\"upper\",\"tolerance\"\n\"notch\",\"60\",,\"5\"\n",
       0,
       {{"notch", "60", "", ""}}},
      {"digit groups in quotes",
       "lowpass,\"1,000\",,5\nbandpass,\"1,000\",\"12,500.5\",1\n",
       0,
       {{"lowpass", "1000", "", ""}, {"bandpass", "1000", "12500.5", ""}}},
      {"comments, blank lines and empty rows",
       "# designs for the board\n\nkind,frequency,upper,tolerance\n  \nlowpass,1k,,5\n,,,\n"
       "\t# done\n\n",
       0,
       {{"lowpass", "1000", "", ""}}},
      {"empty columns to the right",
       "lowpass,1k,,5,,\nnotch,60,,5,, ,\n",
       0,
       {{"lowpass", "1000", "", ""}, {"notch", "60", "", ""}}},
      {"a header only before the first design",
       "lowpass,1k,,5\nkind,frequency,upper,tolerance\n",
       1,
       {{"lowpass", "1000", "", ""},
        {"kind", "frequency", "upper",
         "unknown kind \"kind\": choose lowpass, highpass, bandpass or notch (any case, low-pass "
         "too)"}}},
      {"a quote left open",
       "lowpass,\"1k,,5\n",
       1,
       {{"lowpass", "\"1k", "", "field 2 opens a quote that is not closed"}}},
      {"text after a closing quote",
       "lowpass,\"1\"k,,5\n",
       1,
       {{"lowpass", "\"1\"k", "", "field 2 has text after its closing quote"}}},
      {"a decimal comma is no digit group",
       "lowpass,\"1,5\",,5\n",
       1,
       {{"lowpass", "1,5", "",
         "\"1,5\" is not a frequency: write it as 1000, 1e3, 1k, 4k7, 2.2M, 1meg, 15kHz or 60Hz"}}},
      {"a column past the fourth is the source's resistance",
       "lowpass,1k,,5,x\n",
       1,
       {{"lowpass", "1k", "",
         "source_ohms \"x\" is not a resistance of 0 or more: write it as 50, 4k7, 1M, 2.2 kOhm "
         "or 100R"}}},
      {"a column that is not empty past the circuit's",
       "lowpass,1k,,5,,,,x\n",
       1,
       {{"lowpass", "1k", "",
         "4 to 7 columns kind,frequency,upper,tolerance,source_ohms,load_ohms,load_farads wanted, "
         "not 8"}}},
      {"a circuit after a first line without one",
       "lowpass,1k,,5\nlowpass,1k,,5,1k\n",
       1,
       {{"lowpass", "1000", "", ""},
        {"lowpass", "1k", "",
         "the circuit of this line has no columns in the CSV: name them in a header "
         "(kind,frequency,upper,tolerance,source_ohms,load_ohms,load_farads) or give a circuit "
         "option"}}},
      {"a header without the circuit's columns",
       "kind,frequency,upper,tolerance\nlowpass,1k,,5,1k\n",
       1,
       {{"lowpass", "1k", "", "4 columns kind,frequency,upper,tolerance wanted, not 5"}}},
  };
  for (const SpreadsheetCase& test : cases) {
    const Batch batch = runBatch(test.input);
    EXPECT_EQ(batch.status, test.status) << test.name << "\n" << batch.err;
    // The loop below indexes batch.rows by the expected rows, so a different count has to end the
    // test here.
    ASSERT_EQ(batch.rows.size(), test.rows.size()) << test.name;
    for (std::size_t i = 0; i < test.rows.size(); ++i) {
      const std::vector<std::string> fields = csvFields(batch.rows[i]);
      // A band-pass row has its lower frequency in column 2, other kinds have their cutoff in
      // column 1. For bandpass,"1,000","12,500.5",1 the fields compared are 0, 2, 3 and the last,
      // giving bandpass, 1000, 12500.5 and an empty error.
      const bool bandPass = fields[0] == "bandpass";
      const std::vector<std::string> shown = {fields[0], fields[bandPass ? 2 : 1], fields[3],
                                              fields.back()};
      EXPECT_EQ(shown, test.rows[i]) << test.name << ": " << batch.rows[i];
    }
  }
}

TEST(DesignBatchLines, LinesAreNumberedAsTheFileHasThem) {
  const Batch batch = runBatch("# one\n\nlowpass,0,,\n");
  EXPECT_EQ(batch.err, "tolvanek: design: line 3: 0 Hz: a cutoff frequency cannot be 0\n");
}

// The frequency is a std::string because one case contains a NUL byte, which a C string would end
// at.
struct EscapeCase {
  std::string frequency;  // the second column of the line
  std::string shown;      // its field in the failure row
};

TEST(DesignBatchLines, FailureRowsHoldNoFormulasControlsOrBrokenText) {
  const EscapeCase cases[] = {
      {"=1+2", "'=1+2"},
      {"+1x", "'+1x"},
      {"-5", "'-5"},
      {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
      {"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"},
      {std::string("1\0k", 3), "1\\x00k"},
      {"1\x1b[31mk", "1\\x1b[31mk"},
      {"1\xff\xfek", "1\xEF\xBF\xBD\xEF\xBF\xBDk"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // an overlong form of '/'
      {"1k\xE2\x82", "1k\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"10\xC2\xB5", "10\xC2\xB5"},  // UTF-8 as it stands
  };
  for (const EscapeCase& test : cases) {
    // The frequency goes in without quoting, so a case must not contain a comma, or its text would
    // spill into the next column.
    const std::string line = "lowpass," + test.frequency + ",,5\n";
    const Batch batch = runBatch(line);
    ASSERT_EQ(batch.rows.size(), 1u) << test.shown;
    const std::string& row = batch.rows[0];
    EXPECT_EQ(csvFields(row)[1], test.shown) << row;
    // A spreadsheet reads a field from its first character: in quotes, the quote's next one.
    for (const std::string& field : csvFields(row)) {
      // An empty field has no first character to judge; 'x' stands in for it and is not in the
      // set, so the field passes.
      EXPECT_EQ(std::string_view("=+-@").find(field.empty() ? 'x' : field[0]), std::string::npos)
          << row;
    }
    // The length 2 keeps the NUL in the set. Without it the string would end at once, and a search
    // for an empty set finds nothing in any row.
    EXPECT_EQ(row.find_first_of(std::string("\0\x1b", 2)), std::string::npos) << row;
    const Batch json = runBatch(line, true);
    ASSERT_EQ(json.rows.size(), 1u);
    // The JSON parser rejects raw control characters and malformed UTF-8 inside strings, so
    // accepting the row covers both.
    EXPECT_TRUE(nlohmann::json::accept(json.rows[0])) << json.rows[0];
  }
}

TEST(DesignBatchLines, ALineTooLongIsAFailureRowWithoutItsText) {
  // One byte over the limit, the shortest line that must be refused.
  const std::string longLine(kLongestBatchLine + 1, ',');
  // "lowpass,1k,,5" is 13 bytes, so the padding brings this line to exactly kLongestBatchLine. It
  // is still designed although "\r\n" follows, so the line end does not count towards the limit.
  const std::string longest = "lowpass,1k,,5" + std::string(kLongestBatchLine - 13, ' ');
  const Batch batch =
      runBatch("lowpass,1k,,5\n" + longLine + "\r\n" + longest + "\r\n" + longLine, true);
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(batch.err,
            "tolvanek: design: line 2: the line is longer than 65536 bytes\n"
            "tolvanek: design: line 4: the line is longer than 65536 bytes\n");
  ASSERT_EQ(batch.rows.size(), 4u);
  EXPECT_EQ(nlohmann::json::parse(batch.rows[1]),
            nlohmann::json::parse(
                R"({"line":2,"input":"","error":"the line is longer than 65536 bytes"})"));
  EXPECT_EQ(nlohmann::json::parse(batch.rows[2])["kind"], "lowpass");
}

// Rows that run out of memory at the given row (the header is row 1).
class RowsOutOfMemory final : public RowSink {
 public:
  explicit RowsOutOfMemory(int failing) : failing_(failing) {}
  bool write(std::string_view row) override {
    // The count goes up before the comparison, so rows are numbered from 1. The throw comes before
    // the append, so nothing of the failing row reaches written.
    if (++count_ == failing_) throw std::bad_alloc();
    written += row;
    return true;
  }
  // This sink has no fault of its own to report; it fails only through the exception.
  std::string fault() const override { return {}; }
  std::string written;

 private:
  int failing_;
  int count_ = 0;
};

TEST(DesignBatchLines, RunningOutOfMemoryIsOneLineAfterTheFinishedRows) {
  HostFileSystem files;
  std::istringstream in("lowpass,1k,,5\nnotch,60,,\nhighpass,2k,,10\n");
  RowsOutOfMemory rows(3);
  std::ostringstream err;
  EXPECT_EQ(runDesignBatch(in, BatchOptions{}, files, TOLVANEK_BUILD_DRIVE_C, rows, err), 1);
  EXPECT_EQ(err.str(), "tolvanek: design: out of memory at line 2\n");
  const std::vector<std::string> written = linesOf(rows.written);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[1].rfind("lowpass,1000,", 0), 0u);
}

}  // namespace
}  // namespace tolvanek
