// The design command picks the parts the screens pick: every design of the table is typed on the
// screens of the real program and made by the command, and the results panel's text and the
// values it stores are compared with the command's parts, bit for bit.

#include <gtest/gtest.h>

#include <bit>
#include <optional>
#include <string>
#include <vector>

#include "app/program_driver.h"
#include "command/filter_design.h"
#include "command/frequency_reader.h"
#include "platform/files/host_file_system.h"
#include "result/part_text.h"
#include "support/fake_platform.h"
#include "support/screen_text.h"

namespace tolvanek {
namespace {

using testing::FakePlatform;

// Keys from a script; at the results panel's wait, a copy of the design state, which then
// holds each part's value as the panel scaled and stored it.
class PanelPlatform final : public Platform {
 public:
  explicit PanelPlatform(std::string_view keys) : keys_(keys) {}
  void show(const ScreenModel& screen, WaitReason reason) override {
    if (reason == WaitReason::entryStart && screen.mode == DisplayMode::graphics && !panel) {
      panel = screen;
      stateAtPanel = session->state;
    }
  }
  Key nextKey() override { return keys_.nextKey(); }
  void ring() override {}
  void finish(const ScreenModel&, const ProgramEnd&) override {}

  const Session* session = nullptr;
  std::optional<ScreenModel> panel;
  DesignState stateAtPanel;

 private:
  FakePlatform keys_;
};

struct Design {
  const char* kind;
  std::vector<std::string> frequencies;  // as the command reads them
  int tolerance;
};

int menuEntryOf(const std::string& kind) {
  if (kind == "lowpass") return 1;
  if (kind == "highpass") return 2;
  if (kind == "bandpass") return 3;
  return 4;
}

// The screens' typing of a frequency: the single's shortest decimal, which the entry's number
// reading brings back to the same single.
std::string screenTextOf(const std::string& text) {
  return shortestText(static_cast<float>(*readFrequency(text)));
}

std::vector<Design> designTable() {
  // Ladder edges and the steps just past them, the range's top, exact ties between two table
  // values (5300 Hz at 10 %, 6235.29395 Hz at 5 %, 7851.85156 Hz at 1 %: the lower one wins),
  // the figures of the issue, and engineers' spellings.
  const std::vector<std::string> singles = {
      "0.5",      "1",         "1.00000012", "60Hz",       "100",        "100.000008", "1k",
      "10000",    "10000.001", "15kHz",      "100000",     "1000000",    "1178000",    "10000000",
      "10000001", "112M",      "5300",       "6235.29395", "7851.85156", "4k7",        "2.2M"};
  const std::vector<std::vector<std::string>> pairs = {
      {"50", "5000"}, {"20", "20k"},   {"1000", "1001"}, {"1", "100"},    {"0.5", "2"},
      {"100", "10k"}, {"10k", "112M"}, {"1M", "10M"},    {"999", "1000"}, {"5300", "7851.85156"}};
  std::vector<Design> designs;
  for (int tolerance : {1, 5, 10}) {
    for (const char* kind : {"lowpass", "highpass", "notch"}) {
      for (const std::string& frequency : singles)
        designs.push_back({kind, {frequency}, tolerance});
    }
    for (const auto& pair : pairs) designs.push_back({"bandpass", pair, tolerance});
  }
  return designs;
}

TEST(DesignParts, EqualThePanelsPartsForEveryDesignOfTheTable) {
  const std::vector<Design> designs = designTable();
  ASSERT_GE(designs.size(), 100u);
  HostFileSystem files;
  for (const Design& design : designs) {
    const std::string name = std::string(design.kind) + " " + design.frequencies[0] +
                             (design.frequencies.size() > 1 ? " " + design.frequencies[1] : "") +
                             " at " + std::to_string(design.tolerance) + " %";
    std::string keys = "\n" + std::to_string(menuEntryOf(design.kind)) + "\n";
    for (const std::string& frequency : design.frequencies) keys += screenTextOf(frequency) + "\n";
    keys += std::to_string(design.tolerance) + "\n\n5\n";
    PanelPlatform platform(keys);
    Program program(platform, files, TOLVANEK_BUILD_DRIVE_C);
    platform.session = &program.session;
    program.run();
    ASSERT_TRUE(platform.panel) << name;

    DesignRequest request;
    request.kind = *filterKindNamed(design.kind);
    request.frequency = *readFrequency(design.frequencies[0]);
    if (design.frequencies.size() > 1) request.upper = *readFrequency(design.frequencies[1]);
    request.tolerance = design.tolerance;
    const DesignReport report = makeDesign(request, files, TOLVANEK_BUILD_DRIVE_C);

    // The panel lists the parts from row 19 in the command's order, R2 and C2 of the notch
    // being R1 and C1 again.
    const DesignState& shown = platform.stateAtPanel;
    const std::vector<float> panelValues =
        request.kind == FilterKind::bandPass
            ? std::vector<float>{shown.resistor1, shown.resistor2, shown.capacitor1,
                                 shown.capacitor2}
        : request.kind == FilterKind::notch
            ? std::vector<float>{shown.resistor1,  shown.resistor1,  shown.resistor3,
                                 shown.capacitor1, shown.capacitor1, shown.capacitor3}
            : std::vector<float>{shown.resistor1, shown.capacitor1};
    ASSERT_EQ(report.parts.size(), panelValues.size()) << name;
    for (std::size_t i = 0; i < report.parts.size(); ++i) {
      const Part& part = report.parts[i];
      const int row = 19 + static_cast<int>(i);
      const std::string label = testing::graphicsTextAt(*platform.panel, row, 3, 2);
      EXPECT_EQ(label, textOf(part.name)) << name;
      const float scaled =
          part.isResistor() ? scaleResistor(part.value).value : scaleCapacitor(part.value).value;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(scaled), std::bit_cast<std::uint32_t>(panelValues[i]))
          << name << " " << textOf(part.name);
      const Text panelText =
          part.isResistor() ? resistorPanelText(part.value) : capacitorPanelText(part.value);
      std::string onScreen = testing::graphicsTextAt(*platform.panel, row, 10, 20);
      onScreen.erase(onScreen.find_last_not_of(' ') + 1);
      EXPECT_EQ(onScreen, " " + panelText) << name << " " << textOf(part.name);
    }
  }
}

TEST(DesignParts, NoStandardValueLargeEnoughFailsWithTheScreensNotice) {
  HostFileSystem files;
  DesignRequest request{FilterKind::lowPass, 0.0001, 0, 5};
  try {
    makeDesign(request, files, TOLVANEK_BUILD_DRIVE_C);
    FAIL() << "a target of 15.9 megohm was served";
  } catch (const DesignFailure& failure) {
    EXPECT_EQ(failure.message, "no standard resistor is large enough for this design");
  }
}

}  // namespace
}  // namespace tolvanek
