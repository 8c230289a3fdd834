// Whole design passes on the build's tables: how a pass ends when no standard value serves it.

#include <gtest/gtest.h>

#include "app/program_driver.h"
#include "platform/files/host_file_system.h"
#include "support/fake_platform.h"
#include "support/screen_text.h"

namespace tolvanek {
namespace {

using testing::FakePlatform;
using testing::rowText;

struct PassRun {
  explicit PassRun(std::string_view keys) : platform(keys) { end = program.run(); }
  FakePlatform platform;
  HostFileSystem files;
  Program program{platform, files, TOLVANEK_BUILD_DRIVE_C};
  ProgramEnd end;
};

bool isMainMenu(const ScreenModel& screen) {
  return screen.mode == DisplayMode::text &&
         rowText(screen, 25).find("Make a selection from the MAIN MENU") != std::string::npos;
}

TEST(DesignPass, TargetAboveEveryTableValueShowsTheNoticeThenTheMenu) {
  // Title, menu 1 (low pass), 0.0001 Hz (a target of 15.9 megohm), tolerance 5, the notice,
  // then menu 5.
  PassRun run("\n1\n0.0001\n5\n\n5\n");
  ASSERT_EQ(run.platform.waits.size(), 6u);  // title, menu, cutoff, tolerance, notice, menu
  const ScreenModel& notice = run.platform.waits[4];
  EXPECT_EQ(rowText(notice, 11),
            std::string(13, ' ') + "No standard resistor is large enough for this design.");
  EXPECT_TRUE(isMainMenu(run.platform.waits[5]));
  for (const ScreenModel& screen : run.platform.waits) EXPECT_EQ(screen.mode, DisplayMode::text);
  EXPECT_EQ(run.platform.bells, 1);
  EXPECT_EQ(run.end.status, 0);
}

TEST(DesignPass, MenuRequestAtAnEntryLeadsStraightBackToTheMenu) {
  for (const char* keys : {"\n1\nm\n5\n", "\n3\n20\n21\nM\n5\n", "\n4\n1000\nm\n5\n"}) {
    PassRun run(keys);
    const auto& waits = run.platform.waits;
    ASSERT_GE(waits.size(), 3u) << keys;
    EXPECT_TRUE(isMainMenu(waits.back())) << keys;
    for (const ScreenModel& screen : waits) EXPECT_EQ(screen.mode, DisplayMode::text) << keys;
    EXPECT_EQ(run.end.status, 0) << keys;
  }
}

}  // namespace
}  // namespace tolvanek
