// The results panels: box, fill and divider, the yellow title, the value rows with their units
// and scaling, the prompt on the bottom row and the scroll of its Enter.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/number_text.h"
#include "result/result_screens.h"
#include "support/fake_file_system.h"
#include "support/fake_platform.h"
#include "support/screen_text.h"

namespace tolvanek {
namespace {

using testing::graphicsTextAt;
using Stage = void (*)(Session&);

// The string holds one byte, so size() counts it as one text cell and lengths taken from the
// expected texts stay column counts.
const std::string kOhm = "\xEA";  // code 234
// The leading and trailing blanks are part of the text: printed from column 20, its 43 cells end
// at column 62.
const std::string kPrompt = " Press <ENTER> to return to the MAIN MENU. ";

// Row `row` of the graphics text grid begins with `text` (cells never printed read as blanks).
void expectRow(const ScreenModel& screen, int row, const std::string& text) {
  // Only as many cells as text has are compared, so output further right goes unnoticed. A
  // trailing blank in text claims one more empty cell, but cannot tell a printed blank from an
  // untouched cell; tests that need that use graphicsCode, which gives 0 for the latter.
  EXPECT_EQ(graphicsTextAt(screen, row, 1, static_cast<int>(text.size())), text) << "row " << row;
}

// Runs a panel stage over a finished schematic with a scripted key source. The stage writes its
// scaled values back into state, so a test can check both the pixels and the stored numbers.
class ResultsPanelTest : public ::testing::Test {
 protected:
  // A low pass of 4.7K and .1 uF at 1 KHz unless a case sets other values.
  void SetUp() override {
    // Looping tests also call SetUp by hand, because a shown value stays scaled: after one pass
    // resistor1 is about 4.7, and a second pass would start from that. It leaves kind, abortFlag,
    // the screen and the recorded waits as they are.
    state.resistor1 = 4700;
    state.resistor2 = 47000;
    state.resistor3 = 2350;
    state.capacitor1 = 1e-7f;
    state.capacitor2 = 1e-9f;
    state.capacitor3 = 2e-7f;
    state.cutoff = 1000;
    state.lowerCutoff = 50;
    state.upperCutoff = 5000;
  }

  // Draws the schematic and the panel, answers the prompt with `keys`, and returns the screen
  // as it stood while the prompt waited.
  const ScreenModel& show(const char* menuEntry, Stage stage, const char* keys = "<Enter>") {
    // The kind must be set before drawSchematic, which picks the circuit from it.
    state.kind = kindOfMenuValue(numericValue(menuEntry));
    drawSchematic(session);
    // The keys have to be queued before the stage runs, since a wait on an empty script throws.
    platform.type(keys);
    stage(session);
    // A leftover key would mean that the prompt stopped reading early, and it would answer the
    // next case's prompt.
    EXPECT_TRUE(platform.keys.empty());
    // The live console has already scrolled by now, so the picture comes from the last recorded
    // wait. It is a reference into platform.waits, so each case fetches its own after calling
    // show.
    return platform.waits.back();
  }

  // Members are built in this order and each uses the one before it: the console takes the
  // platform, the session takes the console, and state refers into the session.
  testing::FakePlatform platform;
  Console console{platform};
  Session session{console, {}, {}, testing::noFiles()};
  DesignState& state = session.state;
};

TEST_F(ResultsPanelTest, AnAbortedPassDrawsNothingAndDoesNotWait) {
  for (const Stage stage : {showLowHighPassResults, showBandPassResults, showNotchResults}) {
    state.abortFlag = "TRUE";
    state.kind = FilterKind::lowPass;
    // This must be a copy, because console.screen() goes on changing with the console.
    const ScreenModel before = console.screen();
    stage(session);  // a wait would throw: the key script is empty
    EXPECT_EQ(console.screen().text, before.text);
    EXPECT_EQ(console.screen().mode, DisplayMode::text);
    EXPECT_TRUE(platform.waits.empty());
    // Still 4700 and not 4.7: the stage gives up before it scales anything.
    EXPECT_EQ(state.resistor1, 4700);
  }
}

TEST_F(ResultsPanelTest, EachPanelHasItsBoxDividerAndTitle) {
  const struct {
    const char* menuEntry;
    Stage stage;
    // The divider does not always stop at the box edge: for low and high pass it runs to 347, two
    // pixels below the edge at 345, and for band pass it ends at 389, where the edge at 390
    // continues the white.
    int bottom;      // lower edge of the box
    int dividerEnd;  // last pixel of the divider at x 60
    // The blanks pad each title to 80 cells, the full 640 pixels; low pass has 24 + 33 + 23.
    std::string title;
  } cases[] = {
      {"1", showLowHighPassResults, 345, 347,
       std::string(24, ' ') + "ZEMO - PASSIVE LOW PASS RC FILTER" + std::string(23, ' ')},
      {"2", showLowHighPassResults, 345, 347,
       std::string(24, ' ') + "ZEMO - PASSIVE HIGH PASS RC FILTER" + std::string(22, ' ')},
      {"3", showBandPassResults, 390, 389,
       std::string(24, ' ') + "ZEMO - PASSIVE BAND PASS RC FILTER" + std::string(22, ' ')},
      {"4", showNotchResults, 400, 400,
       std::string(25, ' ') + "ZEMO - PASSIVE NOTCH RC FILTER" + std::string(25, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menuEntry);
    SetUp();
    const ScreenModel& screen = show(c.menuEntry, c.stage);
    for (int x = 8; x <= 170; ++x) {
      ASSERT_EQ(screen.pixel(x, 280), 15) << x;
      ASSERT_EQ(screen.pixel(x, c.bottom), 15) << x;
    }
    for (int y = 280; y <= c.bottom; ++y) {
      ASSERT_EQ(screen.pixel(8, y), 15) << y;
      ASSERT_EQ(screen.pixel(170, y), 15) << y;
    }
    for (int y = 280; y <= c.dividerEnd; ++y) ASSERT_EQ(screen.pixel(60, y), 15) << y;
    // Just below the divider lies the white box edge for band pass (390), but blue for low and
    // high pass (348) and for notch (401).
    EXPECT_EQ(screen.pixel(60, c.dividerEnd + 1), c.dividerEnd < c.bottom ? 15 : 1);
    // Inside black, outside still the blue of the drawing area.
    for (const auto& [x, y] : {std::pair{9, 281}, {169, c.bottom - 1}, {61, 282}, {59, 282}}) {
      EXPECT_EQ(screen.pixel(x, y), 0) << x << "," << y;
    }
    // The probe under the box sits at x 100, clear of the divider at x 60 that may stick out below
    // the edge.
    for (const auto& [x, y] : {std::pair{7, 300}, {171, 300}, {100, c.bottom + 1}, {100, 279}}) {
      EXPECT_EQ(screen.pixel(x, y), 1) << x << "," << y;
    }
    expectRow(screen, 1, c.title);
    // Every pixel of the title row must be black or yellow, which shows that the padding blanks
    // cover the blue too; the count keeps an all-black row from passing.
    int yellow = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < kGraphicsWidth; ++x) {
        const int color = screen.pixel(x, y);
        ASSERT_TRUE(color == 0 || color == 14) << x << "," << y;
        yellow += color == 14;
      }
    }
    EXPECT_GT(yellow, 0);
  }
}

TEST_F(ResultsPanelTest, LowPassRowsShowLabelsValuesAndUnits) {
  const ScreenModel& screen = show("1", showLowHighPassResults);
  // The value text begins at column 10 with the blank that precedes a positive number, so its
  // first digit stands in column 11.
  expectRow(screen, 19, "  R1      4.7 K" + kOhm + " ");
  expectRow(screen, 20, "  C1      .1 uf ");
  expectRow(screen, 21, "  Freq    1 KHz ");
  // Compared exactly. This is one float step above the one nearest 4.7, so scaling arithmetic that
  // rounds differently fails here even if the text still reads 4.7.
  EXPECT_EQ(state.resistor1, 4.70000029f);
  EXPECT_EQ(state.capacitor1, 0.100000001f);
  EXPECT_EQ(state.cutoff, 1);
  // The value text is yellow on black: no pixel of the row keeps the blue.
  for (int x = 72; x < 128; ++x) {
    for (int y = 288; y < 304; ++y) {
      const int color = screen.pixel(x, y);
      ASSERT_TRUE(color == 0 || color == 14) << x << "," << y;
    }
  }
}

// Each rule at its thresholds: the value stored back and the text from column 10.
TEST_F(ResultsPanelTest, ScalingRulesAtTheirThresholds) {
  // The cases pin each switch: resistors take K at 999 and M at 1000000, yet 22100000 stays
  // unscaled and prints with an exponent; capacitors use pf up to 9e-9 and uf from the very next
  // float; frequencies take KHz at 1000 and MHz at 1000000.
  const struct {
    float DesignState::*field;
    int row;
    float value;
    float stored;
    std::string text;
  } cases[] = {
      {&DesignState::resistor1, 19, 998, 998, " 998 " + kOhm},
      {&DesignState::resistor1, 19, 999, 0.999000072f, " .9990001 K" + kOhm},
      {&DesignState::resistor1, 19, 68100, 68.1000061f, " 68.10001 K" + kOhm},
      {&DesignState::resistor1, 19, 999999, 999.999023f, " 999.999 K" + kOhm},
      {&DesignState::resistor1, 19, 1000000, 1, " 1 M" + kOhm},
      {&DesignState::resistor1, 19, 22000000, 22, " 22 M" + kOhm},
      {&DesignState::resistor1, 19, 22100000, 22100000, " 2.21E+07 " + kOhm},
      {&DesignState::capacitor1, 20, 5e-12f, 5, " 5 pf"},
      {&DesignState::capacitor1, 20, 1e-9f, 1000, " 1000 pf"},
      {&DesignState::capacitor1, 20, 9e-9f, 9000, " 9000 pf"},
      {&DesignState::capacitor1, 20, std::nextafter(9e-9f, 1.0f), 0.00900000054f,
       " 9.000001E-03 uf"},
      {&DesignState::capacitor1, 20, 1e-7f, 0.100000001f, " .1 uf"},
      {&DesignState::capacitor1, 20, 1e-4f, 100, " 100 uf"},
      {&DesignState::cutoff, 21, 999, 999, " 999 Hz"},
      {&DesignState::cutoff, 21, 1000, 1, " 1 KHz"},
      {&DesignState::cutoff, 21, 999999, 999.999023f, " 999.999 KHz"},
      {&DesignState::cutoff, 21, 1000000, 1, " 1 MHz"},
      {&DesignState::cutoff, 21, 112000000, 112, " 112 MHz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    state.*c.field = c.value;
    // The low pass panel serves all the cases because it shows one resistor, one capacitor and one
    // frequency, in rows 19 to 21.
    const ScreenModel& screen = show("1", showLowHighPassResults);
    EXPECT_EQ(state.*c.field, c.stored);
    const int length = static_cast<int>(c.text.size());
    // One cell past the text is read as well and must be blank, so an extra digit or unit letter
    // fails.
    EXPECT_EQ(graphicsTextAt(screen, c.row, 10, length + 1), c.text + " ");
  }
}

TEST_F(ResultsPanelTest, BandPassReadsFromTheLowerToTheUpperCutoff) {
  const ScreenModel& screen = show("3", showBandPassResults);
  expectRow(screen, 19, "  R1      4.7 K" + kOhm + " ");
  expectRow(screen, 20, "  R2      47 K" + kOhm + " ");
  expectRow(screen, 21, "  C1      .1 uf ");
  expectRow(screen, 22, "  C2      1000 pf ");
  expectRow(screen, 23, "  Freq    50 Hz to ");
  expectRow(screen, 24, "          5 KHz     ");
  // Code 0 means never printed: the upper cutoff is placed straight at column 10, not padded out
  // from column 1.
  for (int column = 1; column < 10; ++column) EXPECT_EQ(screen.graphicsCode(24, column), 0);
  EXPECT_EQ(state.lowerCutoff, 50);
  EXPECT_EQ(state.upperCutoff, 5);
}

TEST_F(ResultsPanelTest, LowerCutoffTextsOfTheBandPass) {
  const struct {
    float lower;
    std::string text;
  } cases[] = {
      {999, " 999 Hz to"},
      {1000, " 1 KHz to"},
      {1000000, " 1 MHz to "},  // the trailing blank is printed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    state.lowerCutoff = c.lower;
    const ScreenModel& screen = show("3", showBandPassResults);
    const int length = static_cast<int>(c.text.size());
    EXPECT_EQ(graphicsTextAt(screen, 23, 10, length), c.text);
    // The cell after the text must be untouched, which fixes where printing stops; a comparison of
    // text alone would accept an extra blank.
    EXPECT_EQ(screen.graphicsCode(23, 10 + length), 0);
  }
}

TEST_F(ResultsPanelTest, ALongValueTextRunsOverThePanelEdge) {
  // 123456 Hz becomes 123.456 KHz, and with " to" the text fills 15 cells, columns 10 to 24.
  // Column 22 is the blank before "to", so the white edge at x 170 turns black in this row.
  state.lowerCutoff = 123456;
  const ScreenModel& screen = show("3", showBandPassResults);
  EXPECT_EQ(graphicsTextAt(screen, 23, 10, 15), " 123.456 KHz to");
  for (int x = 168; x < 192; ++x) {  // columns 22 to 24, over the edge at x 170
    for (int y = 352; y < 368; ++y) {
      const int color = screen.pixel(x, y);
      ASSERT_TRUE(color == 0 || color == 14) << x << "," << y;
    }
  }
}

TEST_F(ResultsPanelTest, NotchShowsR1AndC1TwiceScaledOnce) {
  state.cutoff = 60;
  // The fixture's resistor2 and capacitor2 would print as 47 K and 1000 pf, so rows 20 and 23
  // prove that the panel repeats R1 and C1. Scaling again for the second row would start from 4.7,
  // below the K threshold, and lose the K.
  const ScreenModel& screen = show("4", showNotchResults);
  expectRow(screen, 19, "  R1      4.7 K" + kOhm + " ");
  expectRow(screen, 20, "  R2      4.7 K" + kOhm + " ");
  expectRow(screen, 21, "  R3      2.35 K" + kOhm + " ");
  expectRow(screen, 22, "  C1      .1 uf ");
  expectRow(screen, 23, "  C2      .1 uf ");
  expectRow(screen, 24, "  C3      .2 uf ");
  expectRow(screen, 25, "  Freq    60 Hz");
  // Inside the panel the two rows of a pair are the same pixels but for their labels.
  for (const auto& [first, second] : {std::pair{19, 20}, std::pair{22, 23}}) {
    for (int y = 0; y < 16; ++y) {
      // x 40 is the start of column 6, past the labels in columns 3 and 4.
      for (int x = 5 * 8; x < 170; ++x) {
        ASSERT_EQ(screen.pixel(x, (first - 1) * 16 + y), screen.pixel(x, (second - 1) * 16 + y))
            << first << " " << x << "," << y;
      }
    }
  }
  EXPECT_EQ(state.resistor1, 4.70000029f);
  EXPECT_EQ(state.capacitor1, 0.100000001f);
  EXPECT_EQ(state.resistor2, 47000);  // not shown by the notch: left as it was
  EXPECT_EQ(state.capacitor2, 1e-9f);
}

TEST_F(ResultsPanelTest, ThePromptWaitsOnTheBottomRowAndItsEnterScrolls) {
  const ScreenModel& atPrompt = show("1", showLowHighPassResults);
  EXPECT_EQ(graphicsTextAt(atPrompt, 30, 20, 43), kPrompt);
  // The cursor rests right after the prompt, at 20 + 43 = 63.
  EXPECT_EQ(atPrompt.cursorRow, 30);
  EXPECT_EQ(atPrompt.cursorColumn, 63);
  const ScreenModel& after = console.screen();
  // R1 was printed in row 19, so Enter has moved the panel up by one row.
  EXPECT_EQ(graphicsTextAt(after, 18, 3, 2), "R1");
  EXPECT_EQ(graphicsTextAt(after, 30, 20, 43), kPrompt);
  // Copies the 16 pixel lines of one text row, counted from 1, so that whole rows compare as
  // vectors.
  const auto row = [](const ScreenModel& screen, int textRow) {
    const auto begin = screen.pixels.begin() + (textRow - 1) * 16 * kGraphicsWidth;
    return std::vector<std::uint8_t>(begin, begin + 16 * kGraphicsWidth);
  };
  // Rows 2 to 29 move up by one and the title in row 1 is lost; row 30 lies outside the scrolled
  // region and keeps the prompt.
  for (int textRow = 1; textRow <= 28; ++textRow) {
    EXPECT_EQ(row(after, textRow), row(atPrompt, textRow + 1)) << textRow;
  }
  // The row that opens up is filled with black, not with the blue of the drawing area.
  EXPECT_EQ(row(after, 29), std::vector<std::uint8_t>(16 * kGraphicsWidth, 0));
  EXPECT_EQ(row(after, 30), row(atPrompt, 30));
}

TEST_F(ResultsPanelTest, WhateverIsTypedAtThePromptIsDiscarded) {
  for (const char* keys : {"M<Enter>", "xyz 1<Enter>", "\"M\"<Enter>"}) {
    SCOPED_TRACE(keys);
    SetUp();
    // show also checks that the script is used up, so the characters before Enter must have been
    // read and not left for a later prompt.
    show("2", showLowHighPassResults, keys);
    EXPECT_EQ(state.abortFlag, "");
  }
}

}  // namespace
}  // namespace tolvanek
