// The summary the terminal leaves in the shell: the last design typed on the screens of the
// real program, broken between its parts at 80 columns, with what the parts achieve as the
// design command reports it for the same request.

#include "command/shell_summary.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/program_driver.h"
#include "command/filter_design.h"
#include "command/number_text.h"
#include "platform/files/host_file_system.h"
#include "support/fake_platform.h"
#include "support/text_lines.h"

namespace tolvanek {
namespace {

using testing::linesOf;

std::size_t columnsOf(const std::string& text) {
  std::size_t columns = 0;
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

// The design shown last when `keys` are typed from the title screen on.
ShownDesign shownAfter(const std::string& keys) {
  HostFileSystem files;
  testing::FakePlatform platform(keys);
  Program program(platform, files, TOLVANEK_BUILD_DRIVE_C);
  program.run();
  EXPECT_TRUE(program.session.shownDesign) << keys;
  return program.session.shownDesign.value_or(ShownDesign{});
}

struct Case {
  const char* keys;       // typed on the screens
  DesignRequest request;  // the same design for the command
  // The summary in one line, the figures left out: they are the command's, checked below.
  const char* parts;
};

const Case kCases[] = {
    {"\n1\n1000\n5\n\n5\n",
     {FilterKind::lowPass, 1000, 0, 5},
     "tolvanek: low pass 1 KHz, 5 %: R1 1.6 KΩ, C1 .1 uf"},
    {"\n2\n15000\n10\n\n5\n",
     {FilterKind::highPass, 15000, 0, 10},
     "tolvanek: high pass 15 KHz, 10 %: R1 10 KΩ, C1 1000 pf"},
    {"\n3\n250\n4000\n1\n\n5\n",
     {FilterKind::bandPass, 250, 4000, 1},
     "tolvanek: band pass 250 Hz to 4 KHz, 1 %: R1 402 Ω, R2 6.34 KΩ, C1 .1 uf, C2 .1 uf"},
    // Long values on every part: 7 digits each.
    {"\n3\n123.4567\n7654.321\n1\n\n5\n", {FilterKind::bandPass, 123.4567, 7654.321, 1}, nullptr},
    {"\n4\n60\n5\n\n5\n",
     {FilterKind::notch, 60, 0, 5},
     "tolvanek: notch 60 Hz, 5 %: R1 2.7 KΩ, R2 2.7 KΩ, R3 1.3 KΩ, C1 1 uf, C2 1 uf, C3 2 uf"},
    {"\n4\n12.303\n1\n\n5\n", {FilterKind::notch, 12.303, 0, 1}, nullptr},
};

// What the command says the parts achieve for the same request.
std::string commandFigures(const DesignRequest& request) {
  HostFileSystem files;
  const DesignReport report = makeDesign(request, files, TOLVANEK_BUILD_DRIVE_C);
  switch (request.kind) {
    case FilterKind::bandPass:
      return "(edges " + engineering(report.achieved[0].value, "Hz") + " to " +
             engineering(report.achieved[1].value, "Hz") + " with these parts)";
    case FilterKind::notch:
      return "(notch " + engineering(report.achieved[0].value, "Hz") + " with these parts)";
    default:
      return "(cutoff " + engineering(report.achieved[0].value, "Hz") + " with these parts)";
  }
}

TEST(ShellSummary, BreaksBetweenPartsAndGivesTheCommandsFigures) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keys);
    const ShownDesign shown = shownAfter(c.keys);
    const std::string summary = shellSummary(shown);
    ASSERT_FALSE(summary.empty());
    EXPECT_EQ(summary.back(), '\n');
    const std::vector<std::string> lines = linesOf(summary);
    // Joined again, the lines are the summary in one line; no line is wider than 80 columns,
    // and each part, the heading and the figures stand whole on one line.
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(columnsOf(lines[i]), 80u) << lines[i];
      if (i > 0) {
        ASSERT_EQ(lines[i].rfind("  ", 0), 0u) << lines[i];
        EXPECT_NE(lines[i][2], ' ') << lines[i];
      }
      joined += (i > 0 ? " " + lines[i].substr(2) : lines[i]);
    }
    const std::string figures = commandFigures(c.request);
    ASSERT_GE(joined.size(), figures.size());
    EXPECT_EQ(joined.substr(joined.size() - figures.size()), figures);
    if (c.parts) {
      EXPECT_EQ(joined, std::string(c.parts) + " " + figures);
    }
    std::vector<std::string> whole{"tolvanek: " + shown.heading + ":", figures};
    whole.insert(whole.end(), shown.parts.begin(), shown.parts.end());
    for (const std::string& piece : whole) {
      bool found = false;
      for (const std::string& line : lines) found = found || line.find(piece) != std::string::npos;
      EXPECT_TRUE(found) << "split: " << piece << "\n" << summary;
    }
  }
}

TEST(ShellSummary, APartWiderThanTheLineStandsAloneAndWhole) {
  const ShownDesign shown = shownAfter("\n4\n60\n5\n\n5\n");
  const std::vector<std::string> lines = linesOf(shellSummary(shown, 12));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "tolvanek: notch 60 Hz, 5 %:");
  EXPECT_EQ(lines[1], "  R1 2.7 KΩ,");
  EXPECT_EQ(lines[6], "  C3 2 uf");
  EXPECT_EQ(lines[7], "  " + commandFigures({FilterKind::notch, 60, 0, 5}));
}

TEST(ShellSummary, NoDesignShownLeavesNothing) {
  HostFileSystem files;
  testing::FakePlatform platform("\n5\n");
  Program program(platform, files, TOLVANEK_BUILD_DRIVE_C);
  program.run();
  EXPECT_FALSE(program.session.shownDesign);
}

}  // namespace
}  // namespace tolvanek
