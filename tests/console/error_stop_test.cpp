// The error stop: message line, place, key wait and exit status.

#include <gtest/gtest.h>

#include <regex>

#include "console/console.h"
#include "support/fake_platform.h"
#include "support/screen_text.h"

namespace tolvanek {
namespace {

using testing::FakePlatform;
using testing::rowText;

// Checks the line built for an error number and the stop that prints it. `errorStop` leaves by
// throwing `ProgramEnd`, so the tests look at the screen after catching it. FakePlatform supplies
// the key and counts the waits, which shows whether the stop asked for one; redirected output gets
// the message line alone.
TEST(ErrorStopTest, MessagesOfEveryErrorNumber) {
  const std::pair<int, const char*> cases[] = {
      {5, "Illegal function call"},   {6, "Overflow"},
      {7, "Out of memory"},           {13, "Type mismatch"},
      {14, "Out of string space"},    {53, "File not found"},
      {57, "Device I/O error"},       {63, "Bad record number"},
      {67, "Too many files"},         {70, "Permission denied"},
      {71, "Disk not ready"},         {72, "Disk-media error"},
      {75, "Path/File access error"}, {76, "Path not found"},
      {99, "Unprintable error"},
  };
  // `regex_match` must cover the whole line, so text before the message or after the address
  // fails. Each half of the address is exactly four upper-case hex digits.
  const std::regex form(R"((.+) in module TOLVANEK at address [0-9A-F]{4}:[0-9A-F]{4})");
  for (const auto& [number, message] : cases) {
    std::smatch match;
    const std::string line = errorLineOf(number, SourceLocation::current());
    ASSERT_TRUE(std::regex_match(line, match, form)) << line;
    EXPECT_EQ(match[1], message);
  }
}

TEST(ErrorStopTest, DifferentPlacesGiveDifferentAddresses) {
  // The two captures must stay separate calls at different source positions, or the addresses
  // would have nothing to differ by.
  const auto first = SourceLocation::current();
  const auto second = SourceLocation::current();
  EXPECT_NE(errorLineOf(5, first), errorLineOf(5, second));
  EXPECT_EQ(errorLineOf(5, first), errorLineOf(5, first));
}

TEST(ErrorStopTest, ShowsTheMessageWaitsForAKeyAndEndsWithStatus255) {
  // The script holds one key for the wait to take, so `keys` is empty at the end.
  FakePlatform platform("q");
  Console console(platform);
  console.moveCursor(5, 30);
  console.putText("entry");
  try {
    console.errorStop(76, SourceLocation::current());
    FAIL() << "errorStop returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 255);
    EXPECT_TRUE(end.errorLine.starts_with("Path not found in module TOLVANEK at address "));
    const ScreenModel& screen = console.screen();
    EXPECT_EQ(rowText(screen, 6), end.errorLine);
    EXPECT_EQ(rowText(screen, 7), "");
    EXPECT_EQ(rowText(screen, 8), "Hit any key to return to system");
    EXPECT_EQ(screen.cursorRow, 9);
  }
  EXPECT_EQ(platform.errorKeyWaits, 1);
  EXPECT_TRUE(platform.keys.empty());
}

TEST(ErrorStopTest, RedirectedPrintsOnlyTheMessageLine) {
  FakePlatform platform;
  platform.isRedirected = true;
  Console console(platform);
  // Even from column 1 of an empty row the message goes one row down, to row 6, just as after
  // text.
  console.moveCursor(5, 1);
  EXPECT_THROW(console.errorStop(13, SourceLocation::current()), ProgramEnd);
  EXPECT_TRUE(rowText(console.screen(), 6).starts_with("Type mismatch in module TOLVANEK"));
  EXPECT_EQ(rowText(console.screen(), 8), "");
  EXPECT_EQ(platform.errorKeyWaits, 0);
}

}  // namespace
}  // namespace tolvanek
