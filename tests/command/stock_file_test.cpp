// Stock files as people keep them: values in SI and letter form, comments, blank lines, a byte
// order mark and CR LF; each other line refused in one message naming the file, the line and
// its text.

#include "command/stock_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "command/filter_design.h"
#include "support/scratch_folder.h"

namespace tolvanek {
namespace {

// Feeds stock texts from memory, and paths in a scratch folder, to the stock reader and compares
// the doubles or the fault message that come back. Texts go through valuesOf, which names its
// stream parts.txt, so that name stands in the expected messages; faultOf takes the same path and
// turns a thrown UsageFault into its message. Single values go straight to stockValueOf, and the
// last test alone goes through readStockFile and the disk.
std::vector<double> valuesOf(const std::string& text, StockUnit unit) {
  std::istringstream in(text);
  return stockValuesOf(in, "parts.txt", unit);
}

// The message of a text the reader refuses, or "" when it reads it.
std::string faultOf(const std::string& text, StockUnit unit) {
  // Another kind of exception is not caught and fails the test. A text wrongly accepted gives "",
  // in which no expected message can be found, so it fails as well.
  try {
    valuesOf(text, unit);
  } catch (const UsageFault& fault) {
    return fault.message;
  }
  return "";
}

TEST(StockFile, ReadsEveryFormOfAValueToTheDoubleOfItsDecimal) {
  // A letter may stand in place of the decimal point: 2M2 is 2.2e6, and R47, with nothing before
  // the letter, is 0.47.
  const struct {
    const char* text;
    StockUnit unit;
    double value;
  } cases[] = {
      {"4k7", StockUnit::ohms, 4700},        {"4K7", StockUnit::ohms, 4700},
      {"4R7", StockUnit::ohms, 4.7},         {"4r7", StockUnit::ohms, 4.7},
      {"R47", StockUnit::ohms, 0.47},        {"100R", StockUnit::ohms, 100},
      {"1M", StockUnit::ohms, 1e6},          {"2M2", StockUnit::ohms, 2.2e6},
      {"1meg", StockUnit::ohms, 1e6},        {"2.2 kOhm", StockUnit::ohms, 2200},
      {"10k\u03a9", StockUnit::ohms, 1e4},   {"1e3", StockUnit::ohms, 1000},
      {"1000.01", StockUnit::ohms, 1000.01}, {"100n", StockUnit::farads, 100e-9},
      {"4n7", StockUnit::farads, 4.7e-9},    {"2u2", StockUnit::farads, 2.2e-6},
      {"2.2uF", StockUnit::farads, 2.2e-6},  {"4\u00b57", StockUnit::farads, 4.7e-6},
      {"47pF", StockUnit::farads, 47e-12},   {"1e-9", StockUnit::farads, 1e-9},
  };
  // The doubles are compared exactly, without a tolerance: 4n7 must give the very double of the
  // literal 4.7e-9, which scaling 4.7 by a rounded factor could miss in the last bit.
  for (const auto& c : cases) {
    EXPECT_EQ(stockValueOf(c.text, c.unit), c.value) << c.text;
  }
}

TEST(StockFile, SkipsCommentsAndBlankLinesAndSortsEachValueOnce) {
  const std::string text =
      "\xEF\xBB\xBF# drawer 3\r\n"
      "10n   # film\r\n"
      "\r\n"
      "  4n7\t\n"
      "\t\n"
      "100n\n"
      "10n\n"
      "0.01u\n"  // the same value again, written otherwise
      "#\n"
      "2u2";  // the last line without its line end
  // Six values go in and four come out: 10n stands twice, and 0.01u merges with it only if both
  // spellings give the same double.
  EXPECT_EQ(valuesOf(text, StockUnit::farads),
            (std::vector<double>{4.7e-9, 10e-9, 100e-9, 2.2e-6}));
  // A text without values gives an empty list, not a fault.
  EXPECT_EQ(valuesOf("", StockUnit::ohms), std::vector<double>{});
  EXPECT_EQ(valuesOf("# nothing yet\n\n", StockUnit::ohms), std::vector<double>{});
}

TEST(StockFile, RefusesEachOtherLineNamingTheFileTheLineAndTheText) {
  const std::string ohms = "a resistance above 0: write it as 4R7, 470, 4k7, 1M or 2.2 kOhm";
  const std::string farads = "a capacitance above 0: write it as 47p, 4n7, 100n, 2u2 or 2.2uF";
  const struct {
    std::string text;
    StockUnit unit;
    std::string message;
  } cases[] = {
      {"4k7\n4x7\n", StockUnit::ohms, "stock file \"parts.txt\", line 2: \"4x7\" is not " + ohms},
      {"# a\n\n100n 220n\n", StockUnit::farads,
       "stock file \"parts.txt\", line 3: \"100n 220n\" is not " + farads},
      {"2.2uF\n", StockUnit::ohms, "line 1: \"2.2uF\" is not " + ohms},
      {"4R7\n", StockUnit::farads, "line 1: \"4R7\" is not " + farads},
      {"0\n", StockUnit::ohms, "line 1: \"0\" is not " + ohms},
      {"-10k\n", StockUnit::ohms, "line 1: \"-10k\" is not " + ohms},
      {"1e400\n", StockUnit::ohms, "line 1: \"1e400\" is not " + ohms},
      {"4R7R\n", StockUnit::ohms, "line 1: \"4R7R\" is not " + ohms},
      {"R\n", StockUnit::ohms, "line 1: \"R\" is not " + ohms},
      {"10n,\n", StockUnit::farads, "line 1: \"10n,\" is not " + farads},
      {"10\x1b[2Jn\n", StockUnit::farads, "line 1: \"10\\x1b[2Jn\" is not " + farads},
      {std::string("1\0"
                   "0\n",
                   4),
       StockUnit::ohms, "line 1: \"1\\x000\" is not " + ohms},
      // A byte order mark opens only the file.
      {"10k\n\xEF\xBB\xBF"
       "22k\n",
       StockUnit::ohms, "22k\" is not " + ohms},
      // A long line is quoted in part, a runaway one is refused unread past its limit.
      {std::string(70, '7') + "x\n", StockUnit::ohms,
       "line 1: \"" + std::string(60, '7') + "\"... is not " + ohms},
      {"10k\n" + std::string(5000, '1'), StockUnit::ohms,
       "stock file \"parts.txt\", line 2: longer than 1024 bytes"},
  };
  for (const auto& c : cases) {
    const std::string message = faultOf(c.text, c.unit);
    // Looked for inside the message, since many cases leave out the file name before the line
    // number.
    EXPECT_NE(message.find(c.message), std::string::npos) << c.text << ": " << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

TEST(StockFile, AFileThatCannotBeReadSaysWhy) {
  const testing::ScratchFolder scratch("stock");
  const std::filesystem::path missing = scratch.path() / "none.txt";
  const struct {
    std::filesystem::path path;
    std::string message;
  } cases[] = {
      {missing,
       "cannot read the stock file \"" + missing.string() + "\": No such file or directory"},
      {scratch.path(),
       "cannot read the stock file \"" + scratch.path().string() + "\": it is a folder"},
  };
  for (const auto& c : cases) {
    try {
      // If the read succeeds, the next line has to record the failure, or the case would pass
      // without checking a message.
      readStockFile(c.path, StockUnit::ohms);
      ADD_FAILURE() << c.path << " was read";
    } catch (const UsageFault& fault) {
      EXPECT_EQ(fault.message, c.message);
    }
  }
}

}  // namespace
}  // namespace tolvanek
