// The parameter entry screens: the single-cutoff screen (low pass, high pass, notch) and the
// band-pass screen, driven by key scripts and compared cell by cell with their layouts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "app/stages.h"
#include "support/expected_screen.h"
#include "support/fake_file_system.h"
#include "support/fake_platform.h"

namespace tolvanek {
namespace {

using testing::ExpectedScreen;
using testing::FakePlatform;

// Runs one entry stage at a time on a key script and checks what it shows, what it stores and how
// it leaves. EntryRun does the whole run in its constructor, so a test looks only at the finished
// result: the screens of each wait, the session state, the bell count and the keys left over. The
// expected screens are built in layers, from a common frame through the cutoff panel to the
// tolerance panel or the retry lines. The tables of typed text pin down the limits, among them
// what rounding to single precision does to a value before it is checked.
constexpr std::uint8_t kWhiteOnBlue = makeAttribute(15, 1);
constexpr std::uint8_t kBlackOnWhite = makeAttribute(0, 7);
constexpr std::uint8_t kBlackOnCyan = makeAttribute(0, 3);
// What a float holds after an entry too large for single precision, such as 1E39.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// With its leading blank the prompt has 28 characters, so from column 17 it ends in column 44 and
// leaves the cursor in column 45. It is compared cell by cell and must stay spelled as the program
// shows it.
const std::string kRetryPrompt = " Press <ENTER> to try agian.";

// A rejection message: 1 blank, the text, blanks to 47 characters.
std::string message(const std::string& text) {
  // The padding wipes out the label and the input field under the message: 47 characters from
  // column 17 reach column 63, the last cell of the band-pass field. The text may have 46
  // characters at most, because the subtraction is unsigned and would wrap to a huge count.
  return " " + text + std::string(46 - text.size(), ' ');
}

// The test tables hold references and pointers to these strings, so they have to be objects that
// live as long as the tests.
const std::string kNegative = message("Cutoff frequency must be a positive value.");
const std::string kZero = message("Cutoff frequency can't be 0.");
const std::string kBeyond = message("Frequency is beyond practical range.");
const std::string kBelowLower = message("Upper Cutoff must be more then lower cutoff.");

// One entry stage run on a key script; every screen it waited on is kept.
struct EntryRun {
  EntryRun(void (*stage)(Session&), double menuValue, std::string_view keys) : platform(keys) {
    // The kind has to be set before the stage runs, since the headline depends on it.
    session.state.kind = kindOfMenuValue(menuValue);
    stage(session);
  }
  // A wait that never happened makes at() throw, which fails the test instead of reading past the
  // end.
  const ScreenModel& wait(std::size_t index) const { return platform.waits.at(index); }
  bool cursorAt(std::size_t index, int row, int column) const {
    return wait(index).cursorRow == row && wait(index).cursorColumn == column;
  }

  // Members are built in this order, and it matters: the console takes the platform and the
  // session takes the console.
  FakePlatform platform;
  Console console{platform};
  Session session{console, {}, {}, testing::noFiles()};
};

ExpectedScreen entryFrame() {
  ExpectedScreen screen(kBlackOnCyan);
  screen.block(1, 1, 1, 80, kWhiteOnBlue).text(1, 33, "ZEMO - TOLVANEK", kWhiteOnBlue);
  screen.block(24, 1, 25, 80, kWhiteOnBlue)
      .text(25, 8, "Provide the required parameters then <ENTER>;     <M> for MAIN MENU",
            kWhiteOnBlue);
  return screen;
}

// Paints onto the given screen and returns it, so the call can stand inside an expectation. The
// field covers columns 52 to 55 and typing starts in column 53.
ExpectedScreen& addTolerance(ExpectedScreen& screen) {
  screen.block(13, 17, 15, 64, kBlackOnWhite)
      .text(13, 18, "Resistor tolerance (1, 5, or 10)=", kBlackOnWhite)
      .text(14, 18, "On <ENTER> computer defaults to 1%.", kBlackOnWhite)
      .block(13, 52, 13, 55, kWhiteOnBlue);
  return screen;
}

// The message replaces the label row, field included, and the prompt goes on the row below. Both
// are black on white, so nothing of the blue field remains.
ExpectedScreen& addRetry(ExpectedScreen& screen, int labelRow, const std::string& text) {
  screen.text(labelRow, 17, text, kBlackOnWhite)
      .text(labelRow + 1, 17, kRetryPrompt, kBlackOnWhite);
  return screen;
}

// --- single-cutoff entry -------------------------------------------------------------------

ExpectedScreen cutoffScreen(const std::string& headline = "LOWPASS FILTER", int column = 34) {
  // The field covers columns 51 to 61, and typing starts one cell in, at column 52.
  ExpectedScreen screen = entryFrame();
  screen.block(9, 17, 9, 64, kWhiteOnBlue).text(9, column, headline, kWhiteOnBlue);
  screen.block(10, 17, 12, 64, kBlackOnWhite)
      .text(11, 18, "The cutoff frequency (in hertz)=", kBlackOnWhite)
      .block(11, 51, 11, 61, kWhiteOnBlue);
  return screen;
}

ExpectedScreen cutoffToleranceScreen(const std::string& typed) {
  ExpectedScreen screen = cutoffScreen();
  screen.text(11, 52, typed, kWhiteOnBlue);
  return addTolerance(screen);
}

// Menu value 3 is left out because the band pass has an entry screen of its own. The M ends each
// run at its first wait.
TEST(SingleCutoffEntry, HeadlineNamesTheFilterKind) {
  const struct {
    double menuValue;
    const char* headline;
    int column;
  } cases[] = {{1, "LOWPASS FILTER", 34}, {2, "HIGHPASS FILTER", 34}, {4, "NOTCH FILTER", 35}};
  for (const auto& c : cases) {
    EntryRun run(enterSingleCutoff, c.menuValue, "M\n");
    EXPECT_TRUE(cutoffScreen(c.headline, c.column).matches(run.wait(0))) << c.menuValue;
    EXPECT_TRUE(run.cursorAt(0, 11, 52));
  }
}

// The message is a reference, so it must name one of the constants above; a temporary string would
// be gone by the time the test reads it.
struct RejectedCutoff {
  const char* typed;
  const std::string& message;
  float stored;  // stands in cutoff after the rejection
};

// GoogleTest finds this by its name and argument type and prints the typed text with a failing
// case. Without it the report would show the raw bytes of the struct.
void PrintTo(const RejectedCutoff& c, std::ostream* out) {
  *out << '"' << c.typed << '"';
}

class CutoffRejection : public ::testing::TestWithParam<RejectedCutoff> {};

// The script types the bad cutoff, answers the retry prompt with Enter and leaves with M, which
// makes three waits. The abort flag checked at the end comes from that M. The rejected value is
// still in the state, because it is stored before it is checked.
TEST_P(CutoffRejection, BeepsShowsTheMessageAndAsksAgain) {
  const RejectedCutoff& c = GetParam();
  EntryRun run(enterSingleCutoff, 1, std::string(c.typed) + "\n\nM\n");
  ASSERT_EQ(run.platform.waits.size(), 3u);
  ExpectedScreen retry = cutoffScreen();
  EXPECT_TRUE(addRetry(retry, 11, c.message).matches(run.wait(1)));
  EXPECT_TRUE(run.cursorAt(1, 12, 45));
  EXPECT_TRUE(cutoffScreen().matches(run.wait(2)));  // rows 10 to 12 drawn afresh
  EXPECT_EQ(run.platform.bells, 1);
  EXPECT_EQ(run.session.state.cutoff, c.stored);
  EXPECT_EQ(run.session.state.abortFlag, kTrue);
}

// The checks see the stored single. Singles near 112000000 are 8 apart, so 112000005 becomes
// 112000008 and is over the limit. An overflow keeps its sign: -1E39 turns into minus infinity and
// gets the message for negative values.
INSTANTIATE_TEST_SUITE_P(
    Entry, CutoffRejection,
    ::testing::Values(RejectedCutoff{"", kZero, 0}, RejectedCutoff{"abc", kZero, 0},
                      RejectedCutoff{"0", kZero, 0}, RejectedCutoff{"-0", kZero, 0},
                      RejectedCutoff{"1E-50", kZero, 0},  // rounds to 0 when stored
                      RejectedCutoff{"-5", kNegative, -5},
                      RejectedCutoff{"-1E39", kNegative, -kInfinity},
                      RejectedCutoff{"112000005", kBeyond, 112000008},
                      RejectedCutoff{"1E39", kBeyond, kInfinity},
                      RejectedCutoff{"1D300", kBeyond, kInfinity}));

// 112000004 lies halfway between two singles and rounds to the even one, 112000000, which is the
// highest cutoff accepted. 1E-40 is below the normal range of a single but does not become 0, so
// it passes too.
TEST(SingleCutoffEntry, AcceptedCutoffsAreStoredAsSingles) {
  const struct {
    const char* typed;
    float stored;
  } cases[] = {{"1000", 1000},    {"112000000", 112000000}, {"112000004", 112000000},
               {"0.001", 0.001f}, {"1E-40", 1e-40f},        {"10000001", 10000001}};
  for (const auto& c : cases) {
    EntryRun run(enterSingleCutoff, 1, std::string(c.typed) + "\n5\n");
    ASSERT_EQ(run.platform.waits.size(), 2u) << c.typed;
    // The field keeps the text as typed, not the rounded value that was stored.
    EXPECT_TRUE(cutoffToleranceScreen(c.typed).matches(run.wait(1))) << c.typed;
    EXPECT_TRUE(run.cursorAt(1, 13, 53));
    EXPECT_EQ(run.session.state.cutoff, c.stored) << c.typed;
    EXPECT_EQ(run.session.state.tolerance, 5);
    EXPECT_EQ(run.platform.bells, 0);
    EXPECT_TRUE(run.session.state.abortFlag.empty());
  }
}

// The stage stores whatever number is typed, without checking it against the three listed
// tolerances. An empty entry is stored as 0, so a 1% default is not yet in the state when the
// stage returns.
TEST(SingleCutoffEntry, ToleranceIsStoredAsTypedAndLeavesWhiteOnBlue) {
  const struct {
    const char* typed;
    float stored;
  } cases[] = {{"1", 1}, {"5", 5},      {"10", 10},         {"7", 7},
               {"", 0},  {"5.5", 5.5f}, {"1E39", kInfinity}};
  for (const auto& c : cases) {
    EntryRun run(enterSingleCutoff, 2, std::string("1000\n") + c.typed + "\n");
    EXPECT_EQ(run.session.state.tolerance, c.stored) << c.typed;
    EXPECT_EQ(run.console.foreground(), 15);
    EXPECT_EQ(run.console.background(), 1);
  }
}

// The single-cutoff and band-pass tests share this type. The cutoff is the value left in the
// state, and for the band pass it means the lower one.
struct MenuRequest {
  const char* keys;
  std::size_t waits;
  float cutoff;
};

void PrintTo(const MenuRequest& c, std::ostream* out) {
  *out << c.waits << " waits";
}

class CutoffMenuRequest : public ::testing::TestWithParam<MenuRequest> {};

// The tolerance must still be 0 and the script used up, which shows that the stage left at the
// last M of the script and not at an earlier entry.
TEST_P(CutoffMenuRequest, ReturnsWithAbortFlag) {
  const MenuRequest& c = GetParam();
  EntryRun run(enterSingleCutoff, 4, c.keys);
  EXPECT_EQ(run.session.state.abortFlag, kTrue);
  EXPECT_EQ(run.platform.waits.size(), c.waits);
  EXPECT_EQ(run.session.state.cutoff, c.cutoff);
  EXPECT_EQ(run.session.state.tolerance, 0);
  EXPECT_TRUE(run.platform.keys.empty());
}

// An entry that begins with m in either case, after any leading blanks, asks for the menu, so Menu
// and more count as well. A cutoff accepted before the request stays stored.
INSTANTIATE_TEST_SUITE_P(Entry, CutoffMenuRequest,
                         ::testing::Values(MenuRequest{"m\n", 1, 0}, MenuRequest{"Menu\n", 1, 0},
                                           MenuRequest{"  m  \n", 1, 0},
                                           // an m at the retry prompt only asks again
                                           MenuRequest{"0\nm\nM\n", 3, 0},
                                           MenuRequest{"1000\nM\n", 2, 1000},
                                           MenuRequest{"1000\nmore\n", 2, 1000}));

// --- band-pass entry -----------------------------------------------------------------------

ExpectedScreen lowerScreen() {
  // This panel starts two rows higher than the single-cutoff one, which leaves rows 11 and 12 for
  // the upper cutoff. Its field covers columns 53 to 63, and typing starts in column 54.
  ExpectedScreen screen = entryFrame();
  screen.block(7, 17, 7, 64, kWhiteOnBlue).text(7, 34, "BANDPASS FILTER", kWhiteOnBlue);
  screen.block(8, 17, 10, 64, kBlackOnWhite)
      .text(9, 18, "Lower cutoff frequency (in hertz)=", kBlackOnWhite)
      .block(9, 53, 9, 63, kWhiteOnBlue);
  return screen;
}

// Builds on the lower screen, because the lower cutoff stays visible while the upper one is asked
// for.
ExpectedScreen upperScreen(const std::string& lower) {
  ExpectedScreen screen = lowerScreen();
  screen.text(9, 54, lower, kWhiteOnBlue);
  screen.block(11, 17, 12, 64, kBlackOnWhite)
      .text(11, 18, "Upper cutoff frequency (in hertz)=", kBlackOnWhite)
      .block(11, 53, 11, 63, kWhiteOnBlue);
  return screen;
}

TEST(BandPassEntry, EveryStepLooksAsLaidOut) {
  // An empty lower cutoff, 20, then 20.5 (too close), 21, tolerance 5.
  EntryRun run(enterBandPass, 3, "\n\n20\n20.5\n\n21\n5\n");
  // The waits are the lower entry, its retry and the lower entry again, then the same three for
  // the upper one, and last the tolerance.
  ASSERT_EQ(run.platform.waits.size(), 7u);
  EXPECT_TRUE(lowerScreen().matches(run.wait(0)));
  EXPECT_TRUE(run.cursorAt(0, 9, 54));
  ExpectedScreen lowerRetry = lowerScreen();
  EXPECT_TRUE(addRetry(lowerRetry, 9, kZero).matches(run.wait(1)));
  EXPECT_TRUE(run.cursorAt(1, 10, 45));
  EXPECT_TRUE(lowerScreen().matches(run.wait(2)));
  EXPECT_TRUE(upperScreen("20").matches(run.wait(3)));
  EXPECT_TRUE(run.cursorAt(3, 11, 54));
  // Only rows 11 and 12 are redrawn: the lower cutoff stays on row 9.
  ExpectedScreen upperRetry = upperScreen("20");
  EXPECT_TRUE(addRetry(upperRetry, 11, kBelowLower).matches(run.wait(4)));
  EXPECT_TRUE(run.cursorAt(4, 12, 45));
  EXPECT_TRUE(upperScreen("20").matches(run.wait(5)));
  ExpectedScreen tolerance = upperScreen("20");
  tolerance.text(11, 54, "21", kWhiteOnBlue);
  EXPECT_TRUE(addTolerance(tolerance).matches(run.wait(6)));
  EXPECT_TRUE(run.cursorAt(6, 13, 53));

  // One bell for each of the two rejected entries.
  EXPECT_EQ(run.platform.bells, 2);
  EXPECT_EQ(run.session.state.lowerCutoff, 20);
  EXPECT_EQ(run.session.state.upperCutoff, 21);
  EXPECT_EQ(run.session.state.tolerance, 5);
  EXPECT_TRUE(run.session.state.abortFlag.empty());
  EXPECT_EQ(run.console.foreground(), 15);
  EXPECT_EQ(run.console.background(), 1);
}

// The lower cutoff has no upper limit here: 200000000 and even infinity are accepted. Such a value
// only shows later, when no upper cutoff can be far enough above it.
TEST(BandPassEntry, LowerCutoffHasOnlyTheSignChecks) {
  const struct {
    const char* typed;
    const std::string* message;  // nullptr: accepted
    float stored;
  } cases[] = {{"-3", &kNegative, -3},       {"", &kZero, 0},
               {"abc", &kZero, 0},           {"200000000", nullptr, 200000000},
               {"1E39", nullptr, kInfinity}, {"0.5", nullptr, 0.5f}};
  for (const auto& c : cases) {
    // Rejected: the retry prompt, then M at the lower cutoff; accepted: M at the upper one.
    EntryRun run(enterBandPass, 3, std::string(c.typed) + (c.message ? "\n\nM\n" : "\nM\n"));
    ASSERT_EQ(run.platform.waits.size(), c.message ? 3u : 2u) << c.typed;
    if (c.message) {
      ExpectedScreen retry = lowerScreen();
      EXPECT_TRUE(addRetry(retry, 9, *c.message).matches(run.wait(1))) << c.typed;
      EXPECT_EQ(run.platform.bells, 1);
    } else {
      EXPECT_TRUE(upperScreen(c.typed).matches(run.wait(1))) << c.typed;
      EXPECT_EQ(run.platform.bells, 0);
    }
    EXPECT_EQ(run.session.state.lowerCutoff, c.stored) << c.typed;
  }
}

// The tests run in the order sign, zero, practical limit, distance from the lower cutoff, and the
// first that fails picks the message. An empty upper entry is also below 20 + 1, yet it gets the
// message for zero. The upper cutoff must be at least the lower one plus 1, so 21 passes against
// 20 and 20.5 does not.
TEST(BandPassEntry, UpperCutoffChecksInOrder) {
  const struct {
    const char* lower;
    const char* upper;
    const std::string* message;  // nullptr: accepted
    float stored;
  } cases[] = {
      {"20", "20.5", &kBelowLower, 20.5f},
      {"20", "20", &kBelowLower, 20},
      {"20", "21", nullptr, 21},
      {"20", "-5", &kNegative, -5},  // the sign test comes first
      {"20", "", &kZero, 0},
      {"20", "112000005", &kBeyond, 112000008},
      {"20", "1E39", &kBeyond, kInfinity},
      {"100000000", "112000000", nullptr, 112000000},
      {"111999999", "112000000", &kBelowLower, 112000000},  // the lower one is 112000000 too
      {"200000000", "112000000", &kBelowLower, 112000000},
      {"1E39", "5", &kBelowLower, 5},
      // lower + 1 is formed in double and not rounded to single (which would give 1)
      {"1E-8", "1", &kBelowLower, 1},
  };
  for (const auto& c : cases) {
    // A rejected case needs Enter for the retry prompt and then M to leave; an accepted one needs
    // only Enter, as an empty tolerance.
    const std::string keys =
        std::string(c.lower) + "\n" + c.upper + "\n" + (c.message ? "\nM\n" : "\n");
    EntryRun run(enterBandPass, 3, keys);
    const std::string label = std::string(c.lower) + " / " + c.upper;
    // Rejected: lower, upper, retry prompt, upper again (M); accepted: lower, upper, tolerance.
    ASSERT_EQ(run.platform.waits.size(), c.message ? 4u : 3u) << label;
    if (c.message) {
      ExpectedScreen retry = upperScreen(c.lower);
      EXPECT_TRUE(addRetry(retry, 11, *c.message).matches(run.wait(2))) << label;
      EXPECT_EQ(run.platform.bells, 1) << label;
      EXPECT_EQ(run.session.state.abortFlag, kTrue) << label;
    } else {
      EXPECT_TRUE(run.session.state.abortFlag.empty()) << label;
      EXPECT_EQ(run.platform.bells, 0) << label;
    }
    // The upper cutoff is stored before its checks as well, so rejected values are expected here
    // too.
    EXPECT_EQ(run.session.state.upperCutoff, c.stored) << label;
  }
}

class BandPassMenuRequest : public ::testing::TestWithParam<MenuRequest> {};

// The stored value checked here is the lower cutoff, which keeps its 20 when the request comes at
// a later entry.
TEST_P(BandPassMenuRequest, ReturnsWithAbortFlag) {
  const MenuRequest& c = GetParam();
  EntryRun run(enterBandPass, 3, c.keys);
  EXPECT_EQ(run.session.state.abortFlag, kTrue);
  EXPECT_EQ(run.platform.waits.size(), c.waits);
  EXPECT_EQ(run.session.state.lowerCutoff, c.cutoff);
  EXPECT_EQ(run.session.state.tolerance, 0);
  EXPECT_TRUE(run.platform.keys.empty());
}

// An m at a retry prompt does not leave, it only brings the entry back. In the fourth case the
// second 20 is less than 20 + 1 and is rejected, the m answers the prompt, and the M at the fourth
// wait leaves.
INSTANTIATE_TEST_SUITE_P(Entry, BandPassMenuRequest,
                         ::testing::Values(MenuRequest{"m\n", 1, 0}, MenuRequest{"\nm\nM\n", 3, 0},
                                           MenuRequest{"20\nm\n", 2, 20},
                                           MenuRequest{"20\n20\nm\nM\n", 4, 20},
                                           MenuRequest{"20\n21\nM\n", 3, 20}));

}  // namespace
}  // namespace tolvanek
