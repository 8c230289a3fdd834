// The nearest-value lookup in the standard resistor tables, on small table files.

#include "design/resistor_tables.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <ostream>
#include <vector>

#include "platform/files/host_file_system.h"
#include "support/fake_file_system.h"
#include "support/fake_platform.h"
#include "support/screen_text.h"
#include "table_folder.h"

namespace tolvanek {
namespace {

using testing::FakePlatform;
using testing::TableFolder;

// Runs lookupStandardResistors on small tables and checks the chosen value, the notices and the
// error numbers. A lookup takes its target from one field of session.state and ends in one of
// three ways: it stores the nearest value in another field, it shows a notice and sets abortFlag,
// or it throws a ConsoleError. LookupRun sets this up on real files in a TableFolder, while faults
// that a real disk will not give on request come from FakeFileSystem. Notices are read from
// platform.waits, which keeps the screen as it was at each key wait.
const std::vector<double> kHundreds{100, 200, 300, 400};

// A calculation pass in the state the entry screen leaves: bright white on blue.
struct LookupRun {
  // The keys answer the prompt of a notice. A lookup that should end without a notice is given
  // none.
  explicit LookupRun(std::string_view keys = "") : platform(keys) {
    session.driveC = folder.driveC();
    console.setColors(15, 1);
  }
  // Looks up resistorTarget1 into resistor1 (and resistorTarget2 into resistor2 if given).
  void lookUp(float target1, std::optional<float> target2 = std::nullopt) {
    session.state.resistorTarget1 = target1;
    // With a second target both pairs go into a single call, as a calculation with two resistors
    // needs. Without one, resistorTarget2 and resistor2 are left alone.
    if (target2) {
      session.state.resistorTarget2 = *target2;
      // Each pair names the field that holds a target and the field that gets its result.
      lookupStandardResistors(session, ResistorTable::fivePercent,
                              {{&DesignState::resistorTarget1, &DesignState::resistor1},
                               {&DesignState::resistorTarget2, &DesignState::resistor2}});
    } else {
      lookupStandardResistors(session, ResistorTable::fivePercent,
                              {{&DesignState::resistorTarget1, &DesignState::resistor1}});
    }
  }

  TableFolder folder;
  FakePlatform platform;
  Console console{platform};
  HostFileSystem files;
  // Declared last because it is made from the console and the files above.
  Session session{console, {}, {}, files};
};

// The error number a call raises, 0 when it raises none.
int errorNumberOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const ConsoleError& error) {
    return error.number;
  }
  return 0;
}

TEST(TablePaths, DriveCPathsLieBelowTheDriveFolder) {
  EXPECT_EQ(dosPathOf(ResistorTable::onePercent), "C:\\TOLVANEK\\1RESARY.DAT");
  EXPECT_EQ(dosPathOf(ResistorTable::fivePercent), "C:\\TOLVANEK\\5RESARY.DAT");
  EXPECT_EQ(dosPathOf(ResistorTable::tenPercent), "C:\\TOLVANEK\\10RESARY.DAT");
  // The host folder takes the place of the drive letter and the backslashes become separators. The
  // DOS form is the one that notices show.
  EXPECT_EQ(hostPathOf("/d", "C:\\TOLVANEK\\5RESARY.DAT"),
            std::filesystem::path("/d/TOLVANEK/5RESARY.DAT"));
}

struct NearestCase {
  const char* name;
  std::vector<double> table;
  float target;
  float expected;
};

void PrintTo(const NearestCase& c, std::ostream* out) {
  *out << c.target;
}

class NearestValue : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestValue, PicksTheNearerNeighbourAndTheLowerOnATie) {
  LookupRun run;
  run.folder.write("5RESARY.DAT", GetParam().table);
  run.lookUp(GetParam().target);
  EXPECT_EQ(run.session.state.resistor1, GetParam().expected);
  // The flag is a text that stays empty unless a notice has ended the pass.
  EXPECT_TRUE(run.session.state.abortFlag.empty());
  EXPECT_EQ(run.platform.waits.size(), 0u);
}

// The two values around the target are compared by distance: for 180 these are 80 and 20, so 200
// wins, and for 150 both are 50, so the lower one does. Table values are doubles, but they are
// compared and delivered as singles, so 400.00000000001 counts as equal to 400. A target equal to
// the last value is found although nothing lies above it.
INSTANTIATE_TEST_SUITE_P(
    Lookup, NearestValue,
    ::testing::Values(
        NearestCase{"EqualValue", kHundreds, 200, 200},
        NearestCase{"EqualToTheFirstValue", kHundreds, 100, 100},
        NearestCase{"EqualToTheLastValue", kHundreds, 400, 400},
        NearestCase{"EqualToTheLastValueInSingle", {100, 400.00000000001}, 400, 400},
        NearestCase{"HalfwayTieGoesLower", kHundreds, 150, 100},
        NearestCase{"NearerTheUpper", kHundreds, 180, 200},
        NearestCase{"NearerTheLower", kHundreds, 120, 100},
        NearestCase{"JustBelowTheLast", kHundreds, 399, 400},
        // 1234.56789 is not exact in single precision: it is delivered as the nearest single.
        NearestCase{"ValueRoundedToSingle", {1, 1234.56789}, 1234, 1234.56789f},
        // The double distances differ (0.4999999999 above, 0.5 below), the single ones do not.
        NearestCase{"DistancesEqualInSingleGoLower", {1000, 1000.9999999999}, 1000.5f, 1000},
        // The extremes a single holds: just above half the smallest (which rounds to 0), just
        // below halfway from the largest to 2^128 (which rounds to infinity).
        NearestCase{"JustAboveHalfTheSmallestSingle",
                    {0x1.0000000000001p-150, 100},
                    50,
                    std::numeric_limits<float>::denorm_min()},
        NearestCase{"JustBelowHalfwayToInfinity",
                    {1e38, 0x1.fffffefffffffp+127},
                    3.3e38f,
                    std::numeric_limits<float>::max()}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(NearestValue, IncompleteRecordAtTheEndIsNotAValue) {
  LookupRun run("\n");
  // Four records of eight bytes are followed by seven stray bytes, one short of a fifth record.
  run.folder.write("5RESARY.DAT", kHundreds, 7);
  // The scan stops at 400, the first value above 310, so the damaged end is not reached and does
  // no harm.
  run.lookUp(310);
  EXPECT_EQ(run.session.state.resistor1, 300);
  run.lookUp(450);  // nothing above 400: the stray bytes are not read as a record
  // Still the result of the first lookup, since one that ends in a notice stores nothing.
  EXPECT_EQ(run.session.state.resistor1, 300);
  EXPECT_EQ(run.session.state.abortFlag, kTrue);
  EXPECT_EQ(testing::rowText(run.platform.waits.at(0), 11),
            std::string(16, ' ') + "C:\\TOLVANEK\\5RESARY.DAT is damaged at record 5.");
}

TEST(NearestValue, ScanStopsAtTheSizeTheFileHadWhenOpened) {
  // A file that grows while it is read (or never ends) is searched only to its first size.
  testing::FakeFileSystem files;
  files.folders = {"/c", "/c/TOLVANEK"};
  TableFolder folder;
  folder.write("5RESARY.DAT", kHundreds);
  std::ifstream in(folder.folder() / "5RESARY.DAT", std::ios::binary);
  // The bytes come from a file that TableFolder wrote, so the fake holds the same record format as
  // the real tables.
  files.files["/c/TOLVANEK/5RESARY.DAT"].assign(std::istreambuf_iterator<char>(in), {});
  // 16 bytes are two records, 100 and 200, although the fake holds four. The target of 350 would
  // find 300 if the scan went on, so the notice below proves that it stopped.
  files.sizeShown = 16;
  FakePlatform platform("\n");
  Console console{platform};
  Session session{console, {}, "/c", files};
  session.state.resistorTarget1 = 350;
  lookupStandardResistors(session, ResistorTable::fivePercent,
                          {{&DesignState::resistorTarget1, &DesignState::resistor1}});
  EXPECT_EQ(session.state.resistor1, 0);
  EXPECT_EQ(testing::rowText(platform.waits.at(0), 11),
            std::string(13, ' ') + "No standard resistor is large enough for this design.");
}

TEST(NearestValue, TargetBelowTheFirstValueIsBadRecordNumber) {
  LookupRun run;
  run.folder.write("5RESARY.DAT", kHundreds);
  // The first value already lies above 99.5, so there is no lower neighbour to compare with. This
  // raises an error, unlike a target above the table, which ends in a notice.
  EXPECT_EQ(errorNumberOf([&] { run.lookUp(99.5f); }), 63);
}

TEST(NearestValue, SecondTargetIsSearchedFromRecordOne) {
  struct Case {
    float first, second;
    float expected1, expected2;
  };
  // A second target below the first shows the restart: after 350 the scan stands near the end of
  // the table, and 120 can find 100 only from the beginning. The third case checks that equal
  // targets give equal results.
  for (const Case& c :
       {Case{350, 120, 300, 100}, Case{120, 390, 100, 400}, Case{200, 200, 200, 200}}) {
    LookupRun run;
    run.folder.write("5RESARY.DAT", kHundreds);
    run.lookUp(c.first, c.second);
    EXPECT_EQ(run.session.state.resistor1, c.expected1) << c.first << ", " << c.second;
    EXPECT_EQ(run.session.state.resistor2, c.expected2) << c.first << ", " << c.second;
  }
}

TEST(NearestValue, TheScreenIsPresentedBeforeTheTableIsOpened) {
  // The front ends draw only at key waits otherwise: a slow table would leave the entry
  // screen frozen instead of the calculation's notice. The open fails here, yet the notice
  // has been presented.
  testing::FakeFileSystem files;
  // The open fails, so whatever was presented must have been presented before it.
  files.openFault = EIO;
  FakePlatform platform;
  Console console{platform};
  Session session{console, {}, "/c", files};
  // Puts the calculation's text on the screen by hand, because the lookup is called here without a
  // calculation around it.
  console.moveCursor(12, 32);
  console.putLine("COMPUTING VALUES");
  session.state.resistorTarget1 = 150;
  // An input or output error while opening ends in 57, as in the fault table further down.
  EXPECT_EQ(errorNumberOf([&] {
              lookupStandardResistors(session, ResistorTable::fivePercent,
                                      {{&DesignState::resistorTarget1, &DesignState::resistor1}});
            }),
            57);
  ASSERT_EQ(platform.presented.size(), 1u);
  EXPECT_EQ(testing::rowText(platform.presented[0], 12), std::string(31, ' ') + "COMPUTING VALUES");
  EXPECT_TRUE(platform.waits.empty());  // no key wait, so no snapshot of it
}

TEST(NearestValue, ReplacedTableIsUsedFromTheNextCalculation) {
  LookupRun run;
  run.folder.write("5RESARY.DAT", kHundreds);
  run.lookUp(180);
  EXPECT_EQ(run.session.state.resistor1, 200);
  run.folder.write("5RESARY.DAT", {100, 170, 1000});
  run.lookUp(180);
  // The same session finds the new value: 170 is 10 away from 180 and 1000 is 820 away. Values
  // kept from the first lookup would give 200 again.
  EXPECT_EQ(run.session.state.resistor1, 170);
}

TEST(NearestValue, ReadOnlyTableIsRead) {
  LookupRun run;
  run.folder.write("5RESARY.DAT", kHundreds);
  // Leaves the owner only the right to read, so a lookup that also asked for write access would be
  // refused, except for root.
  std::filesystem::permissions(run.folder.folder() / "5RESARY.DAT",
                               std::filesystem::perms::owner_read);
  run.lookUp(180);
  EXPECT_EQ(run.session.state.resistor1, 200);
}

// No value above the target: a notice, then back to the MAIN MENU with no result.
struct AboveCase {
  const char* name;
  std::vector<double> table;
  float target;
};

void PrintTo(const AboveCase& c, std::ostream* out) {
  *out << c.target;
}

class NoValueAbove : public ::testing::TestWithParam<AboveCase> {};

TEST_P(NoValueAbove, EndsThePassWithANotice) {
  LookupRun run("m\n");  // the notice's prompt takes any answer
  run.folder.write("5RESARY.DAT", GetParam().table);
  run.lookUp(GetParam().target);

  EXPECT_EQ(run.session.state.abortFlag, kTrue);
  EXPECT_EQ(run.session.state.resistor1, 0);
  EXPECT_EQ(run.platform.bells, 1);
  // Stops the test when there was no prompt, as the first wait is read next.
  ASSERT_EQ(run.platform.waits.size(), 1u);
  const ScreenModel& screen = run.platform.waits[0];
  // The notice has to clear the whole screen in the entry colours, so every row is checked, not
  // just the two with text.
  const std::uint8_t whiteOnBlue = makeAttribute(15, 1);
  for (int row = 1; row <= kTextRows; ++row) {
    EXPECT_TRUE(testing::allAttributes(screen, row, 1, kColumns, whiteOnBlue)) << row;
  }
  EXPECT_EQ(testing::rowText(screen, 11),
            std::string(13, ' ') + "No standard resistor is large enough for this design.");
  EXPECT_EQ(testing::rowText(screen, 13),
            std::string(17, ' ') + "Press <ENTER> to return to the MAIN MENU.");
  EXPECT_EQ(screen.cursorRow, 13);
  // The prompt takes 41 characters from column 18, so the cursor waits directly after its last
  // one.
  EXPECT_EQ(screen.cursorColumn, 59);
  for (int row : {1, 12, 25}) EXPECT_EQ(testing::rowText(screen, row), "") << row;
}

// Infinity is what a tiny cutoff leaves as its target, and it ends like any other target above the
// last value.
INSTANTIATE_TEST_SUITE_P(Lookup, NoValueAbove,
                         ::testing::Values(AboveCase{"AboveTheLastValue", kHundreds, 450},
                                           AboveCase{"InfiniteTarget", kHundreds,
                                                     std::numeric_limits<float>::infinity()}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(NoValueAbove, SecondTargetAboveTheTableEndsThePass) {
  LookupRun run("\n");
  run.folder.write("5RESARY.DAT", kHundreds);
  // The first target alone would be found. One target without a value is enough to end the whole
  // pass, and only one notice is shown for it.
  run.lookUp(180, 1000);
  EXPECT_EQ(run.session.state.abortFlag, kTrue);
  EXPECT_EQ(run.platform.waits.size(), 1u);
}

// A record that is no standard value: a notice naming the table and the record, never a value
// in the results, then back to the MAIN MENU.
struct DamagedCase {
  const char* name;
  std::vector<double> table;
  // Bytes written after the last whole record.
  int strayBytes;
  float target;
  // The record that the notice has to name, counted from 1.
  int record;
};

void PrintTo(const DamagedCase& c, std::ostream* out) {
  *out << c.name;
}

class TableDamage : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(TableDamage, EndsThePassWithANoticeNamingTheRecord) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A copy, because the parameter is const and its markers are replaced below.
  std::vector<double> table = GetParam().table;
  for (double& value : table) {
    // Only exactly -1 is a marker, so the -200 of the negative case stays a negative value.
    if (value == -1) value = nan;  // -1 stands for a NaN in the cases
  }
  LookupRun run("\n");
  run.folder.write("5RESARY.DAT", table, GetParam().strayBytes);
  run.lookUp(GetParam().target);

  EXPECT_EQ(run.session.state.abortFlag, kTrue);
  // Values before the damaged record must not leak out as a result, even where a good one was
  // already read.
  EXPECT_EQ(run.session.state.resistor1, 0);
  EXPECT_EQ(run.platform.bells, 1);
  ASSERT_EQ(run.platform.waits.size(), 1u);
  const std::string line =
      "C:\\TOLVANEK\\5RESARY.DAT is damaged at record " + std::to_string(GetParam().record) + ".";
  const ScreenModel& screen = run.platform.waits[0];
  // The line is centred. With a one-digit record number it has 47 characters, which leaves 16
  // spaces before it.
  EXPECT_EQ(testing::rowText(screen, 11), std::string((80 - line.size()) / 2, ' ') + line);
  EXPECT_EQ(testing::rowText(screen, 13),
            std::string(17, ' ') + "Press <ENTER> to return to the MAIN MENU.");
  EXPECT_TRUE(testing::allAttributes(screen, 11, 1, kColumns, makeAttribute(15, 1)));
}

// Each damaged record is reached before the scan finds a value above the target, otherwise it
// would go unnoticed. Values must be finite, above zero once rounded to a single, and strictly
// rising: in 100, 300, 200, 400 the third record falls, and in 100, 200, 200, 400 it repeats. An
// empty file counts as damaged at record 1, not as a table whose values are too small. The two
// half cases lie just beyond the extremes that the nearest-value cases accept: they round to zero
// and to infinity.
INSTANTIATE_TEST_SUITE_P(
    Lookup, TableDamage,
    ::testing::Values(
        DamagedCase{"EmptyFile", {}, 0, 150, 1}, DamagedCase{"SevenBytes", {}, 7, 150, 1},
        DamagedCase{"NaNJustBelowTheTarget", {100, -1, 300}, 0, 250, 2},
        DamagedCase{"AllNaN", {-1, -1, -1}, 0, 150, 1},
        DamagedCase{"Zero", {0, 100, 200}, 0, 150, 1},
        DamagedCase{"Negative", {100, -200, 300}, 0, 250, 2},
        DamagedCase{"Infinite", {100, 200, std::numeric_limits<double>::infinity()}, 0, 250, 3},
        DamagedCase{"HalfTheSmallestSingle", {0x1p-150, 100}, 0, 50, 1},
        DamagedCase{"HalfwayToInfinity", {100, 200, 0x1.ffffffp+127}, 0, 250, 3},
        DamagedCase{"Descending", {100, 300, 200, 400}, 0, 350, 3},
        DamagedCase{"Repeated", {100, 200, 200, 400}, 0, 350, 3}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(TableOpen, FailuresEndInTheirErrorNumbers) {
  {
    SCOPED_TRACE("missing folder");
    LookupRun run;
    // Without its folder the table gives 76, path not found, while a missing file in an existing
    // folder gives 53 below.
    std::filesystem::remove_all(run.folder.folder());
    EXPECT_EQ(errorNumberOf([&] { run.lookUp(150); }), 76);
  }
  {
    SCOPED_TRACE("missing drive folder");
    LookupRun run;
    // Here the folder above the table folder is missing as well, which must give the same number.
    run.session.driveC = run.folder.driveC() / "nowhere";
    EXPECT_EQ(errorNumberOf([&] { run.lookUp(150); }), 76);
  }
  {
    SCOPED_TRACE("missing file");
    LookupRun run;
    EXPECT_EQ(errorNumberOf([&] { run.lookUp(150); }), 53);
    // The failed lookup must not have created an empty table, which the next one would report as
    // damaged.
    EXPECT_FALSE(std::filesystem::exists(run.folder.folder() / "5RESARY.DAT"));
  }
  {
    SCOPED_TRACE("a folder in place of the file");
    LookupRun run;
    // A folder can exist under the table's name, so existence alone must not be taken for a
    // readable table.
    std::filesystem::create_directory(run.folder.folder() / "5RESARY.DAT");
    EXPECT_EQ(errorNumberOf([&] { run.lookUp(150); }), 75);
  }
  {
    // Refused before anything is read: a FIFO would wait for a writer, and reads of it fail.
    SCOPED_TRACE("a FIFO in place of the file");
    LookupRun run;
    const std::filesystem::path fifo = run.folder.folder() / "5RESARY.DAT";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Held open for writing, so that a blocking open could not hang the test.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    EXPECT_EQ(errorNumberOf([&] { run.lookUp(150); }), 75);
    ::close(writer);
  }
  {
    SCOPED_TRACE("a link to a device that never ends");
    LookupRun run;
    // The link is followed, so the refusal has to depend on what it points to: a device, not a
    // plain file.
    std::filesystem::create_symlink("/dev/zero", run.folder.folder() / "5RESARY.DAT");
    EXPECT_EQ(errorNumberOf([&] { run.lookUp(150); }), 75);
  }
}

TEST(TableOpen, UnreadableTableIsPermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  LookupRun run;
  run.folder.write("5RESARY.DAT", kHundreds);
  std::filesystem::permissions(run.folder.folder() / "5RESARY.DAT", std::filesystem::perms::none);
  EXPECT_EQ(errorNumberOf([&] { run.lookUp(150); }), 70);
}

// Every way the disk can fail, through a file system that fails on request: each errno of an
// open or a read to the error number of the disk operations.
struct FaultCase {
  const char* name;
  // An empty fault lets its step succeed, so each case breaks either the open or the read.
  std::optional<int> openFault;
  std::optional<int> readFault;
  int expected;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name;
}

class TableFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(TableFaults, EndInTheirErrorNumbers) {
  const std::filesystem::path table = "/c/TOLVANEK/5RESARY.DAT";
  testing::FakeFileSystem files;
  // Both folders exist, so that a missing file is reported as 53 and not as a missing path.
  files.folders = {"/c", "/c/TOLVANEK"};
  // 32 bytes make four whole records, so the cases with a read fault have something to read.
  files.files[table] = std::string(32, '\0');
  files.openFault = GetParam().openFault;
  files.readFault = GetParam().readFault;
  FakePlatform platform;
  Console console{platform};
  Session session{console, {}, "/c", files};
  session.state.resistorTarget1 = 150;
  const int number = errorNumberOf([&] {
    lookupStandardResistors(session, ResistorTable::fivePercent,
                            {{&DesignState::resistorTarget1, &DesignState::resistor1}});
  });
  EXPECT_EQ(number, GetParam().expected);
  EXPECT_EQ(files.openFiles, 0);  // closed on the way out
}

// The step matters as well as the errno: EINVAL gives 75 from an open, where it marks something
// that is no plain file, but 57 from a read. ELOOP stands for the open errors without a number of
// their own, which end in 75. EACCES and EPERM give 70 in both steps, and EIO gives 57 in both.
INSTANTIATE_TEST_SUITE_P(Table, TableFaults,
                         ::testing::Values(FaultCase{"OpenNoEntry", ENOENT, {}, 53},
                                           FaultCase{"OpenNotAFolderOnTheWay", ENOTDIR, {}, 76},
                                           FaultCase{"OpenAccess", EACCES, {}, 70},
                                           FaultCase{"OpenNotPermitted", EPERM, {}, 70},
                                           FaultCase{"OpenReadOnlyFileSystem", EROFS, {}, 70},
                                           FaultCase{"OpenInputOutput", EIO, {}, 57},
                                           FaultCase{"OpenTooManyForTheProcess", EMFILE, {}, 67},
                                           FaultCase{"OpenTooManyForTheSystem", ENFILE, {}, 67},
                                           FaultCase{"OpenFolder", EISDIR, {}, 75},
                                           FaultCase{"OpenNotAPlainFile", EINVAL, {}, 75},
                                           FaultCase{"OpenOther", ELOOP, {}, 75},
                                           FaultCase{"ReadInputOutput", {}, EIO, 57},
                                           FaultCase{"ReadAccess", {}, EACCES, 70},
                                           FaultCase{"ReadNotPermitted", {}, EPERM, 70},
                                           FaultCase{"ReadOther", {}, EINVAL, 57}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(TableFaults, MissingFileInAMissingFolderIsPathNotFound) {
  testing::FakeFileSystem files;  // no folders at all
  FakePlatform platform;
  Console console{platform};
  Session session{console, {}, "/c", files};
  session.state.resistorTarget1 = 150;
  // The file is missing here too, as in the case that gives 53. The number differs because the
  // folder that should hold it does not exist either.
  EXPECT_EQ(errorNumberOf([&] {
              lookupStandardResistors(session, ResistorTable::fivePercent,
                                      {{&DesignState::resistorTarget1, &DesignState::resistor1}});
            }),
            76);
}

}  // namespace
}  // namespace tolvanek
