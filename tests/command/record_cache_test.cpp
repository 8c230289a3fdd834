// One design written in every format from one making of its record, as the web page's
// calculator writes them: each run gives the bytes of a run of its own, and the record is made
// again only for another design.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/design_in_process.h"

namespace tolvanek {
namespace {

using testing::DesignCall;
using testing::runDesignInProcess;

std::string contentsOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

class RecordCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("tolvanek-record-cache-" +
               std::to_string(::testing::UnitTest::GetInstance()->current_test_info()->line()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

// Every format of designs whose records take long (a spread, a search, further figures), run
// in turn with one cache, refusals and the plot among them, against runs without it.
TEST_F(RecordCacheTest, GivesEveryFormatsOwnBytes) {
  AnalysisArguments spread;
  spread.spread = true, spread.samples = "50", spread.capacitorTolerance = "5";
  spread.sourceOhms = "600", spread.loadOhms = "10k";
  spread.at = {"50", "60"};
  AnalysisArguments search;
  search.search = true, search.partSets.capacitors = "E12", search.partSets.resistors = "E24";
  AnalysisArguments alternatives;
  alternatives.alternatives = true, alternatives.figures = "all";
  const std::vector<std::pair<std::vector<std::string>, AnalysisArguments>> designs = {
      {{"notch", "50"}, spread},
      {{"bandpass", "50", "5k"}, search},
      {{"lowpass", "1k"}, alternatives}};
  for (const auto& [line, analysis] : designs) {
    DesignRecordCache cache;
    const std::pair<const char*, bool> runs[] = {
        {"", false},    {"json", false},  {"csv", false}, {"spice", false}, {"ngspice", false},
        {"bom", false}, {"kicad", false}, {"json", true}, {"spice", true},  {"", false}};
    for (const auto& [format, plotted] : runs) {
      SCOPED_TRACE(line.front() + " --format " + format + (plotted ? " --plot" : ""));
      DesignCall call{.line = line, .analysis = analysis, .format = format};
      const std::filesystem::path plot = folder_ / "plot.svg";
      if (plotted) call.analysis.plot = plot.string();
      std::filesystem::remove(plot);
      const auto own = runDesignInProcess(call);
      const std::string ownPlot = contentsOf(plot);
      std::filesystem::remove(plot);
      call.cache = &cache;
      const auto shared = runDesignInProcess(call);
      EXPECT_EQ(shared.status, own.status);
      EXPECT_EQ(shared.out, own.out);
      EXPECT_EQ(shared.err, own.err);
      EXPECT_EQ(contentsOf(plot), ownPlot);
      EXPECT_EQ(cache.lastPlot() != nullptr, plotted && own.status == 0);
    }
  }
}

// R1 in a CSV report's row.
std::string resistorOf(const std::string& csv) {
  const std::string row = csv.substr(csv.find('\n') + 1);
  std::size_t field = 0;
  for (int i = 0; i < 6; ++i) field = row.find(',', field) + 1;
  return row.substr(field, row.find(',', field) - field);
}

// The record is the kept one until the cache forgets it or the design changes: a stock list
// rewritten in between shows which.
TEST_F(RecordCacheTest, MakesTheRecordAgainOnlyForAnotherDesign) {
  const std::filesystem::path stock = folder_ / "resistors.txt";
  std::ofstream(stock) << "1k5\n1k8\n";
  DesignRecordCache cache;
  DesignCall call{.line = {"lowpass", "1k"}, .format = "csv", .cache = &cache};
  call.analysis.partSets.resistors = stock.string();
  const auto first = runDesignInProcess(call);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(resistorOf(first.out), "1500");

  std::ofstream(stock) << "1k2\n1k8\n";
  call.analysis.plot = (folder_ / "plot.svg").string();
  EXPECT_EQ(resistorOf(runDesignInProcess(call).out), "1500");

  call.tolerance = "5";
  EXPECT_EQ(resistorOf(runDesignInProcess(call).out), "1800");

  std::ofstream(stock) << "1k\n2k2\n";
  cache.forget();
  EXPECT_EQ(resistorOf(runDesignInProcess(call).out), "1000");
}

}  // namespace
}  // namespace tolvanek
