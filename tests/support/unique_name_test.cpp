// Unique work-file names from templates.
#include <string>

#include "support/fatal.h"
#include "support/recovery.h"
#include "support/text_scan.h"
#include "tests/common/table.h"
#include "tests/dos/dos_fixture.h"

using testing_support::for_each_row;
using testing_support::write_file;

namespace {

// Turns templates with a star into file names that are still free in the fixture's folders. The
// number starts at zero and goes up past each name already taken, and when the digits run out the
// run stops through the recovery point.
class UniqueName : public testing_support::dos_fixture {};

TEST_F(UniqueName, TheStarBecomesTheLowestFreeNumber) {
  std::filesystem::create_directories(c_drive() / "TEMP");
  struct row {
    std::string input;
    std::string result;
  };
  // The digits fill the base up to eight characters or the extension up to three, but there are at
  // most five: "nmsg" gets four, ".N" two and "AB" five, not six.
  const row rows[] = {
      {"nmsg*.new", "nmsg0000.new"},
      {"FILE.N*", "FILE.N00"},
      {"AB*.C", "AB00000.C"},
      {"C:\\TEMP\\nmsg*.new", "C:\\TEMP\\nmsg0000.new"},
      {"C:\\TEMP.D\\X*", "C:\\TEMP.D\\X00000"},  // the dot of a folder name does not count
      {"ABCDEFGH*.X", "ABCDEFGH.X"},  // no room for a digit
      {"NOSTAR.TXT", "NOSTAR.TXT"},
  };
  for_each_row(rows, [](const row& r) {
    char name[80];
    std::snprintf(name, sizeof name, "%s", r.input.c_str());
    EXPECT_EQ(std::string(make_unique_name(name)), r.result);
  });
}

TEST_F(UniqueName, ExistingFilesFoldersInAnyCaseCountAsTaken) {
  write_file(c_drive() / "nmsg0000.new", "x");
  std::filesystem::create_directories(c_drive() / "NMSG0001.NEW");
  char name[16] = "nmsg*.new";
  // 0000 is taken by a file in lower case and 0001 by a folder in upper case.
  EXPECT_STREQ(make_unique_name(name), "nmsg0002.new");
}

TEST_F(UniqueName, EveryNumberTakenStopsTheRun) {
  // ".N" leaves room for two digits, so the hundred names from 00 to 99 use up all numbers.
  for (int i = 0; i < 100; ++i) write_file(c_drive() / ("FILE.N" + std::string(i < 10 ? "0" : "") + std::to_string(i)), "");
  recovery_point_scope recovery;
  char name[16] = "FILE.N*";
  EXPECT_THROW(make_unique_name(name), recovery_return);
  EXPECT_STREQ(last_fatal_message(), "Cannot make a unique file name with FILE.N99");
}

}  // namespace
