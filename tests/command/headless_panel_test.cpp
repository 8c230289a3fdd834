// The real program both ways: the panel of a headless run's results snapshot lists the same
// texts as the design command's JSON for the same design.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "command/command_run.h"

namespace tolvanek {
namespace {

struct Design {
  const char* keys;       // menu entry, frequencies and tolerance, as typed on the screens
  const char* arguments;  // the same design for the command
};

// Row `row` of snapshot text `text` (UTF-8 rows), without trailing blanks.
std::string rowOf(const std::string& text, int row) {
  std::istringstream lines(text);
  std::string line;
  for (int i = 0; i < row; ++i) std::getline(lines, line);
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

TEST(HeadlessPanel, ListsTheCommandsPanelTexts) {
  const Design designs[] = {
      {"1\n1178000\n10\n", "lowpass 1178000 --tolerance 10"},
      {"1\n1000\n5\n", "lowpass 1k --tolerance 5"},
      {"2\n15000\n10\n", "highpass 15kHz --tolerance 10"},
      {"2\n1\n1\n", "highpass 1"},
      {"3\n50\n5000\n1\n", "bandpass 50 5k --tolerance 1"},
      {"3\n20\n20000\n5\n", "bandpass 20 20k --tolerance 5"},
      {"3\n1000\n1001\n10\n", "bandpass 1k 1001 --tolerance 10"},
      {"4\n60\n5\n", "notch 60Hz --tolerance 5"},
      {"4\n2200000\n1\n", "notch 2.2M"},
      {"4\n10000000\n10\n", "notch 10M --tolerance 10"},
  };
  for (const Design& design : designs) {
    const testing::ScratchFolder scratch("headless-panel");
    const testing::fs::path& folder = scratch.path();
    std::ofstream(folder / "keys") << "\n" << design.keys << "\n5\n";
    ASSERT_EQ(testing::runHeadless(folder / "keys", folder / "dump"), 0) << design.keys;
    // The snapshots are the title, the menu, one per entry, the results, the menu, the end.
    int entries = 0;
    for (const char* c = design.keys; *c; ++c) entries += *c == '\n';
    char name[16];
    std::snprintf(name, sizeof name, "%04d.txt", entries + 2);
    const std::string results = testing::readFile(folder / "dump" / name);

    const testing::CommandRun run =
        testing::runCommand(std::string(design.arguments) + " --format json");
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::ordered_json parts = nlohmann::ordered_json::parse(run.out)["parts"];
    int row = 19;
    for (const auto& [part, value] : parts.items()) {
      std::string label = part;
      label.resize(8, ' ');
      EXPECT_EQ(rowOf(results, row), "  " + label + value["panel"].get<std::string>())
          << design.arguments << " " << part;
      ++row;
    }
  }
}

}  // namespace
}  // namespace tolvanek
