// The program driver: title screen, main menu, the invalid-selection notice and the end.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string_view>

#include "app/program_driver.h"
#include "platform/files/host_file_system.h"
#include "support/expected_screen.h"
#include "support/fake_platform.h"
#include "support/program_run.h"
#include "support/screen_text.h"

namespace tolvanek {
namespace {

using testing::ExpectedScreen;
using testing::FakePlatform;
using testing::ProgramRun;

// Runs the program on scripted keys and checks the screens it waits on, its bell and the way it
// ends. The builder functions paint each expected screen whole, and later calls paint over earlier
// ones, so their order matters. The waits come in the order of the run: 0 is the title, 1 the main
// menu, 2 and 3 the notice and the menu after a bad selection. A wrapper platform throws at a
// chosen key, to check that an exception from the front end ends in a status and a note.
constexpr std::uint8_t kWhiteOnBlue = 0x1F;
// The high four bits of a text attribute are the background and the low four the foreground: 0x1E
// is 14, yellow, on 1, blue.
constexpr std::uint8_t kYellowOnBlue = 0x1E;
constexpr std::uint8_t kBlackOnWhite = 0x70;
constexpr std::uint8_t kBlack = 0x00;

// A double-line frame whose top-left corner is at (top, left).
void frame(ExpectedScreen& screen, int top, int left, int bottom, int right) {
  // The fill covers the inside as well as the border, so a caller that wants another colour inside
  // must paint it after this call.
  screen.block(top, left, bottom, right, kYellowOnBlue);
  for (int column = left + 1; column < right; ++column) {
    screen.code(top, column, 205).code(bottom, column, 205);
  }
  for (int row = top + 1; row < bottom; ++row) screen.code(row, left, 186).code(row, right, 186);
  // The corners have their own codes in the PC character set, so both loops leave them out.
  screen.code(top, left, 201)
      .code(top, right, 187)
      .code(bottom, left, 200)
      .code(bottom, right, 188);
}

// Each box casts a black shadow one row down and two columns right: the frame on rows 4 to 7 and
// columns 20 to 62 gets columns 63 and 64 on rows 5 to 7, and columns 22 to 64 on row 8. The
// wording is compared as it stands, so a change of spelling here has to go with the same change in
// the program.
ExpectedScreen finishedTitleScreen() {
  ExpectedScreen screen(0x31);  // cleared blue on cyan
  screen.block(1, 1, 1, 80, kWhiteOnBlue).text(1, 39, "ZEMO", kWhiteOnBlue);
  frame(screen, 4, 20, 7, 62);
  screen.block(5, 21, 6, 61, kWhiteOnBlue).text(5, 37, "TOLVANEK", kWhiteOnBlue);
  screen.text(6, 29, "Passive RC filter design", kWhiteOnBlue);
  screen.block(5, 63, 7, 64, kBlack).block(8, 22, 8, 64, kBlack);
  frame(screen, 10, 20, 18, 62);
  screen.block(11, 21, 17, 61, kWhiteOnBlue);
  screen.text(11, 28, "This program computes the values", kWhiteOnBlue)
      .text(12, 22, "of the components required to build a", kWhiteOnBlue)
      .text(13, 22, "low pass, high pass, bandpass, or notch", kWhiteOnBlue)
      .text(14, 22, "filter with resistors, and capacitors.", kWhiteOnBlue)
      .text(15, 22, "All designs are first order only.  If a", kWhiteOnBlue)
      .text(16, 22, "higher order is required just cascade", kWhiteOnBlue)
      .text(17, 22, "multipule stages.", kWhiteOnBlue);
  screen.block(11, 63, 18, 64, kBlack).block(19, 22, 19, 64, kBlack);
  screen.block(24, 1, 25, 80, kWhiteOnBlue)
      .text(25, 29, "Press <ENTER> to continue.", kWhiteOnBlue);
  return screen;
}

// The frame and the panel below it share one shadow, which starts on row 6, one below the frame's
// top, and closes on row 21.
ExpectedScreen mainMenu() {
  ExpectedScreen screen(0x30);  // cleared black on cyan
  screen.block(1, 1, 1, 80, kWhiteOnBlue).text(1, 33, "ZEMO - TOLVANEK", kWhiteOnBlue);
  frame(screen, 5, 20, 7, 59);
  screen.text(6, 36, "MAIN MENU", kYellowOnBlue);
  screen.block(8, 20, 20, 59, kBlackOnWhite);
  screen.block(6, 60, 20, 61, kBlack).block(21, 22, 21, 61, kBlack);
  screen.text(9, 30, "(1) Low Pass Filter.", kBlackOnWhite)
      .text(11, 30, "(2) High Pass Filter.", kBlackOnWhite)
      .text(13, 30, "(3) Band Pass Filter.", kBlackOnWhite)
      .text(15, 30, "(4) Notch Filter.", kBlackOnWhite)
      .text(17, 30, "(5) End this program.", kBlackOnWhite)
      .text(19, 34, "Selection is", kBlackOnWhite);
  // The field has three cells, columns 47 to 49, and typing starts in the middle one, column 48.
  screen.block(19, 47, 19, 49, kWhiteOnBlue);
  screen.block(24, 1, 25, 80, kWhiteOnBlue)
      .text(25, 18, "Make a selection from the MAIN MENU then <ENTER>.", kWhiteOnBlue);
  return screen;
}

ExpectedScreen selectionNotice() {
  ExpectedScreen screen(kWhiteOnBlue);
  screen.text(11, 15, "You must select 1, 2, 3, 4, or 5 from the MAIN MENU", kWhiteOnBlue)
      .text(13, 18, "Press <ENTER> to return to the MAIN MENU.", kWhiteOnBlue);
  return screen;
}

// With no keys at all the run stops at its first wait, which gives the finished title screen. The
// cursor stands right behind the prompt: 26 characters from column 29 end in column 54, so it is
// in column 55.
TEST(DriverTest, TitleScreenAfterItsScroll) {
  ProgramRun run("");
  EXPECT_EQ(run.end.status, 3);  // the script ran out at the title screen
  EXPECT_TRUE(finishedTitleScreen().matches(run.wait(0)));
  EXPECT_EQ(run.wait(0).cursorRow, 25);
  EXPECT_EQ(run.wait(0).cursorColumn, 55);
}

// The text starts with 5, which would end the program if it were carried over to the menu. The
// menu must come up with its field empty instead.
TEST(DriverTest, TextTypedOnTheTitleScreenHasNoEffect) {
  ProgramRun run("5 please\n");
  EXPECT_TRUE(mainMenu().matches(run.wait(1)));
  EXPECT_EQ(run.session.state.menuEntry, "");
}

TEST(DriverTest, MainMenuWaitsInItsField) {
  ProgramRun run("\n");
  EXPECT_TRUE(mainMenu().matches(run.wait(1)));
  EXPECT_EQ(run.wait(1).cursorRow, 19);
  EXPECT_EQ(run.wait(1).cursorColumn, 48);
}

// The first Enter leaves the title, the second enters the selection, and M with Enter answers the
// notice, so the menu is wait 1, the notice wait 2 and the menu again wait 3. The M must not turn
// up in the new menu's field. 1.5 and 5.0001 show that a selection is not rounded to a whole
// number.
TEST(DriverTest, InvalidSelectionsShowTheNoticeAndThenTheMenuAgain) {
  for (const char* entry : {"0", "6", "1.5", "", "abc", "-1", "5.0001"}) {
    ProgramRun run(std::string("\n") + entry + "\nM\n");
    ASSERT_GE(run.platform.waits.size(), 4u) << entry;
    EXPECT_TRUE(selectionNotice().matches(run.wait(2))) << entry;
    EXPECT_EQ(run.wait(2).cursorColumn, 59) << entry;
    EXPECT_TRUE(mainMenu().matches(run.wait(3))) << entry;
    EXPECT_EQ(run.platform.bells, 1) << entry;
    EXPECT_EQ(run.session.state.menuEntry, "") << entry;  // the next pass started empty
  }
}

// The entry counts by its numeric value, so blanks, a decimal point, an exponent or quotes around
// the 5 make no difference.
TEST(DriverTest, FiveClearsTheScreenInBlueAndEndsWithStatusZero) {
  for (const char* entry : {"5", "5.0", " 5 ", "5e0", "\"5\""}) {
    ProgramRun run(std::string("\n") + entry + "\n");
    EXPECT_EQ(run.end.status, 0) << entry;
    EXPECT_TRUE(ExpectedScreen(kWhiteOnBlue).matches(run.program.console.screen())) << entry;
    EXPECT_TRUE(run.platform.keys.empty());
  }
}

// Seven digits from column 48 reach column 54, five past the field's last cell, and still take the
// field's colours. The break text follows directly, which makes 14 characters in all.
TEST(DriverTest, LongMenuEntryRunsOnPastTheField) {
  ProgramRun run("\n1234567<Ctrl+C> ");
  EXPECT_EQ(testing::textAt(run.program.console.screen(), 19, 48, 14), "1234567*Break*");
  EXPECT_EQ(run.program.console.screen().cell(19, 54).attribute, kWhiteOnBlue);
}

TEST(DriverTest, CtrlBreakAtTheMenuEndsWithStatusZero) {
  ProgramRun run("\n12<Ctrl+C> ");
  EXPECT_EQ(run.end.status, 0);
  EXPECT_EQ(testing::textAt(run.program.console.screen(), 19, 48, 9), "12*Break*");
}

// A front end that fails from its `failAt`-th key on (counted from 1) for `times` keys: the
// keys before come from a script.
class FailingPlatform final : public Platform {
 public:
  // The keys numbered from failAt up to, but not including, failAt + times throw: 2 and 1 fail key
  // 2 alone, 2 and 2 fail keys 2 and 3.
  FailingPlatform(std::string_view script, int failAt, int times, std::function<void()> fault)
      : keys(script), failAt_(failAt), times_(times), fault_(std::move(fault)) {}
  void show(const ScreenModel& screen, WaitReason reason) override { keys.show(screen, reason); }
  Key nextKey() override {
    // The count goes up on each call, whether it throws or not. The throw comes before the script
    // is read, so a failed call uses up no scripted key and the next good call gets it.
    if (++calls_ >= failAt_ && calls_ < failAt_ + times_) fault_();
    return keys.nextKey();
  }
  void ring() override {}
  void finish(const ScreenModel&, const ProgramEnd&) override {}

  FakePlatform keys;  // the keys before the failure, and what the program waited on

 private:
  int calls_ = 0;
  int failAt_;
  int times_;
  std::function<void()> fault_;
};

// Whatever a front end throws, the program ends with a status and a line instead of passing it
// on: out of memory is error 7, its stop too when it can wait for its key; any other failure
// is status 1 with its message.
TEST(DriverTest, AFrontEndThatFailsEndsTheProgramWithAStatusAndALine) {
  const auto failure = [] { throw std::runtime_error("the terminal went wrong"); };
  const auto outOfMemory = [] { throw std::bad_alloc(); };
  // The line goes on with an address, so the test compares only its start.
  constexpr const char* kOutOfMemory = "Out of memory in module TOLVANEK at address ";
  const struct {
    const char* name;
    int times;
    std::function<void()> fault;
    int status;
    const char* note;
    const char* errorLine;  // how the error stop's line starts; "" for none
    bool errorStopWaited;
  } cases[] = {
      {"a failure", 1, failure, 1, "tolvanek: the terminal went wrong", "", false},
      {"out of memory once", 1, outOfMemory, 255, "tolvanek: error 7: Out of memory", kOutOfMemory,
       true},
      {"out of memory in the stop too", 2, outOfMemory, 255, "tolvanek: error 7: Out of memory",
       kOutOfMemory, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Key 1 is the Enter that leaves the title, so the fault strikes at the main menu's first key.
    // With two faults the second one hits the key read of the error stop itself.
    FailingPlatform platform("\n1\n1000\n5\nx", 2, c.times, c.fault);
    HostFileSystem files;
    Program program(platform, files, TOLVANEK_BUILD_DRIVE_C);
    const ProgramEnd end = program.run();
    EXPECT_EQ(end.status, c.status);
    EXPECT_EQ(end.note, c.note);
    // Both memory rows expect one wait at the error stop, the second even though reading its key
    // throws too.
    EXPECT_EQ(platform.keys.errorKeyWaits, c.errorStopWaited ? 1 : 0);
    EXPECT_EQ(end.errorLine.substr(0, std::string_view(c.errorLine).size()), c.errorLine);
    EXPECT_EQ(program.console.screen().mode, DisplayMode::text);
  }
}

}  // namespace
}  // namespace tolvanek
