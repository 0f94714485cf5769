// The hint for a Linux path where a DOS path is read: which texts read as
// Linux paths, and what pkunzip.exe says for one (mergemsg's: mergemsg_test).
#include <gtest/gtest.h>

#include <string>

#include "command_line/dos_path_hint.h"
#include "tests/common/table.h"
#include "tests/common/temp_dir.h"
#include "tests/host/program_runner.h"

namespace {

struct path_row {
  const char* input;
  bool host_path;
};

// DOS reads "/" as "\" too: "DISKS/A.ZIP" is a DOS path of the current folder.
TEST(DosPathHint, LinuxPathsBeginWithASlashADotSlashOrATilde) {
  const path_row rows[] = {
      {"/tmp/QELVO1.ZIP", true}, {"./QELVO1.ZIP", true}, {"../QELVO1.ZIP", true}, {"~/QELVO1.ZIP", true},
      {"QELVO1.ZIP", false},     {"C:\\QELVO1.ZIP", false}, {"DISKS/QELVO1.ZIP", false}, {"..\\QELVO1.ZIP", false},
      {".\\QELVO1.ZIP", false},  {"C:/QELVO1.ZIP", false},  {"", false},
  };
  testing_support::for_each_row(rows,
                                [](const path_row& row) { EXPECT_EQ(looks_like_host_path(row.input), row.host_path); });
}

TEST(DosPathHint, NamesTheMappingAndTheDriveThatWouldReachThePath) {
  const std::string drives =
      " is read as a DOS path: C: is the current folder unless DOS_DRIVE_C names another, and other drive letters "
      "are the folders DOS_DRIVE_<letter> names";
  EXPECT_EQ(dos_path_hint("../QELVO1.ZIP"), "../QELVO1.ZIP" + drives + " (with DOS_DRIVE_D=.. it is D:\\QELVO1.ZIP)");
  EXPECT_EQ(dos_path_hint("/QELVO1.ZIP"), "/QELVO1.ZIP" + drives + " (with DOS_DRIVE_D=/ it is D:\\QELVO1.ZIP)");
  EXPECT_EQ(dos_path_hint("~/QELVO1.ZIP"), "~/QELVO1.ZIP" + drives);
  EXPECT_EQ(dos_path_hint("/tmp/disks/"), "/tmp/disks/" + drives);
}

struct pkunzip_row {
  std::string input;  // ARCHIVE
  bool hint;          // the archive is missing and the hint follows; else pkunzip reads it
};

// QELVO1.ZIP lies beside the current folder (C:), OTHER.ZIP in it: DOS finds
// "/OTHER.ZIP" and "../OTHER.ZIP" (".." stays at the drive's root) as C:\OTHER.ZIP.
TEST(DosPathHint, PkunzipTellsItForAnArchiveThatDosDoesNotFind) {
  testing_support::temp_dir folder;
  testing_support::write_file(folder / "QELVO1.ZIP", "beside the current folder");
  testing_support::write_file(folder / "C/OTHER.ZIP", "no archive");
  const pkunzip_row rows[] = {
      {"../QELVO1.ZIP", true},
      {"/tmp/QELVO1.ZIP", true},
      {"/OTHER.ZIP", false},
      {"../OTHER.ZIP", false},
  };
  testing_support::for_each_row(rows, [&](const pkunzip_row& row) {
    const std::string pkunzip = "env -u DOS_DRIVE_C " + host_testing::quoted(PKUNZIP_PROGRAM);
    const host_testing::program_run run =
        host_testing::run_program(folder / "C", pkunzip + " -# -o " + row.input + " QELVO.MSG");
    EXPECT_EQ(run.status, 2);
    const std::string first = "pkunzip: " + row.input + ": ";
    if (row.hint) {
      EXPECT_EQ(run.err, first + "no such archive\n  " + dos_path_hint(row.input.c_str()) + ".\n");
    } else {
      EXPECT_EQ(run.err.rfind(first, 0), 0u) << run.err;
      EXPECT_EQ(run.err.find("DOS path"), std::string::npos) << run.err;
    }
  });
}

}  // namespace
