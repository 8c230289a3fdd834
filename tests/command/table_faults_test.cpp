// Table faults through the design command: every way the disk can fail gives the error number
// and message the screens' error stop would show, as one line, with nothing on the report.

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>

#include "command/design_batch.h"
#include "command/design_command.h"
#include "support/fake_file_system.h"

namespace tolvanek {
namespace {

struct Fault {
  std::optional<int> openFault;
  std::optional<int> readFault;
  const char* message;
};

TEST(DesignTableFaults, EachFaultGivesItsErrorLine) {
  const Fault faults[] = {
      {EACCES, std::nullopt, "error 70: Permission denied"},
      {EIO, std::nullopt, "error 57: Device I/O error"},
      {EMFILE, std::nullopt, "error 67: Too many files"},
      {ENAMETOOLONG, std::nullopt, "error 75: Path/File access error"},
      {EINVAL, std::nullopt, "error 75: Path/File access error"},  // not a plain file
      {std::nullopt, EIO, "error 57: Device I/O error"},
      {std::nullopt, EACCES, "error 70: Permission denied"},
  };
  for (const Fault& fault : faults) {
    testing::FakeFileSystem files;
    files.files["/c/TOLVANEK/5RESARY.DAT"] = std::string(8, '\0');
    files.folders.insert("/c/TOLVANEK");
    files.openFault = fault.openFault;
    files.readFault = fault.readFault;
    DesignOptions options;
    options.kind = "notch";
    options.frequencies = {"60"};
    options.tolerance = "5";
    options.driveC = "/c";
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runDesignCommand(options, files, in, out, err), 1) << fault.message;
    EXPECT_EQ(err.str(),
              std::string("tolvanek: design: ") + fault.message + " (/c/TOLVANEK/5RESARY.DAT)\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(files.openFiles, 0) << fault.message;
  }
}

TEST(DesignTableFaults, ABatchGoesOnPastAFailingTable) {
  testing::FakeFileSystem files;  // no tables at all: every design fails alike
  files.folders.insert("/c/TOLVANEK");
  std::istringstream in("lowpass,1k,,5\nhighpass,2k,,10\n");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runDesignBatch(in, true, files, "/c", out, err), 1);
  EXPECT_EQ(err.str(),
            "tolvanek: design: line 1: error 53: File not found (/c/TOLVANEK/5RESARY.DAT)\n"
            "tolvanek: design: line 2: error 53: File not found (/c/TOLVANEK/10RESARY.DAT)\n");
  const std::string rows = out.str();
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 2) << rows;
}

}  // namespace
}  // namespace tolvanek
