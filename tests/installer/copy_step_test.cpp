// The destination check, the file copy and the progress box.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "installer/archive_copy.h"
#include "installer/destination.h"
#include "support/fatal.h"
#include "support/dos_file_services.h"
#include "tests/common/table.h"
#include "tests/installer/steps_fixture.h"

using testing_support::for_each_row;
using testing_support::write_file;

namespace {

class CopyStep : public installer_testing::steps_fixture {
 protected:
  // The percentage stands right-aligned or padded in three cells; stoi skips leading blanks and
  // throws if the cells hold no number.
  int shown_percent() { return std::stoi(cells(35, 21, 3)); }
  // Measures the bar in half cells: a full block (0xDB) counts two, a left half block (0xDD) one
  // and everything else nothing. The area is 24 cells wide, so a full bar gives 48.
  int bar_half_cells() {
    int half_cells = 0;
    for (int column = 28; column < 28 + 24; ++column) {
      const auto c = static_cast<uint8_t>(cells(column, 20, 1)[0]);
      half_cells += c == 0xDB ? 2 : c == 0xDD ? 1 : 0;
    }
    return half_cells;
  }
};

TEST_F(CopyStep, PathFieldsTakeFileNameCharactersColonAndBackslash) {
  char empty[8] = "";
  // The second argument is the text already in the field. It matters for the dot, which is taken
  // in an empty field and refused once the field holds one.
  char with_dot[8] = "A.B";
  EXPECT_TRUE(is_path_char(':', empty));
  EXPECT_TRUE(is_path_char('\\', empty));
  EXPECT_TRUE(is_path_char('a', empty));
  EXPECT_TRUE(is_path_char('.', empty));
  EXPECT_FALSE(is_path_char('.', with_dot));
  EXPECT_FALSE(is_path_char('/', empty));
  EXPECT_FALSE(is_path_char(' ', empty));
  EXPECT_FALSE(is_path_char(0x4800, empty));
}

TEST_F(CopyStep, CompleteDirectoryFillsInTheCurrentDirectoryAndABackslash) {
  std::filesystem::create_directories(c_drive() / "WORK");
  ASSERT_EQ(dos_chdir("C:\\WORK"), 0);
  struct row {
    std::string input;
    std::string completed;
  };
  // The empty path becomes the current directory, and a backslash is added where one is missing. A
  // bare drive "A:" is left alone, since "A:\" would mean its root instead of its current
  // directory.
  const row rows[] = {{"", "C:\\WORK\\"}, {"A:", "A:"}, {"A:\\", "A:\\"}, {"C:\\DRUMO", "C:\\DRUMO\\"}, {"X", "X\\"}};
  for_each_row(rows, [](const row& r) {
    // The path is completed in place, so the buffer has the full path size and not just room for
    // the input.
    char path[path_size];
    std::snprintf(path, sizeof path, "%s", r.input.c_str());
    complete_directory(path);
    EXPECT_EQ(std::string(path), r.completed);
  });
}

TEST_F(CopyStep, DestinationIsEnteredCreatedOneLevelDeepOrRefused) {
  std::filesystem::create_directories(c_drive() / "HOME");
  ASSERT_EQ(dos_chdir("C:\\HOME"), 0);
  struct row {
    std::string input;
    bool accepted;
    std::string directory;  // current directory afterwards, when accepted
  };
  // The order of the rows counts: the third creates C:\DRUMO, and the fourth then enters a
  // directory that exists.
  const row rows[] = {
      {"C:\\", true, "C:\\HOME"},       // the drive's own current directory, not its root
      {"C:", true, "C:\\HOME"},
      {"C:\\DRUMO", true, "C:\\DRUMO"},  // one missing level is created
      {"C:\\DRUMO\\", true, "C:\\DRUMO"},
      {"C:\\NONE\\SUB", false, ""},      // its parent is missing
      {"DRUMO", false, ""},              // no drive
      {"Q:\\DRUMO", false, ""},          // a drive that is not there
  };
  for_each_row(rows, [](const row& r) {
    // An accepted row changes the current directory, so each row starts again from the same drive
    // and from C:\HOME. Without this, the rows that expect C:\HOME would depend on the row before
    // them.
    dos_set_drive(3);
    dos_chdir("C:\\HOME");
    std::snprintf(installer.destination_path, path_size, "%s", r.input.c_str());
    EXPECT_EQ(enter_destination(), r.accepted);
    // Returns from this row's function alone; the remaining rows still run. A refused path has no
    // expected directory to compare.
    if (!r.accepted) return;
    char directory[path_size];
    ASSERT_TRUE(dos_getcwd(directory, path_size));
    EXPECT_EQ(std::string(directory), r.directory);
  });
  EXPECT_TRUE(std::filesystem::is_directory(c_drive() / "DRUMO"));
}

TEST_F(CopyStep, CopyCarriesTheDateAndTimeAndReportsWhatFails) {
  write_file(c_drive() / "SOURCE.ZIP", std::string(40000, 'z'));
  // Sets the source 400 days back from the drive folder's own time, so a copy stamped with the
  // moment of copying could not match by chance.
  std::filesystem::last_write_time(c_drive() / "SOURCE.ZIP",
                                   std::filesystem::last_write_time(c_drive()) - std::chrono::hours(24 * 400));
  copy_file("C:\\SOURCE.ZIP", "COPY.ZIP");
  dos_find_block source;
  dos_find_block copy;
  // The stamps are compared as a DOS directory search gives them, as a packed date and time, so
  // differences finer than DOS can store do not count.
  ASSERT_TRUE(fnd1st(&source, "SOURCE.ZIP", 0));
  ASSERT_TRUE(fnd1st(&copy, "COPY.ZIP", 0));
  EXPECT_EQ(copy.date, source.date);
  EXPECT_EQ(copy.time, source.time);
  EXPECT_EQ(testing_support::read_file(c_drive() / "COPY.ZIP"), std::string(40000, 'z'));

  // The two failures are told apart by the message: a missing source names the source path, a
  // missing target folder names the target path, each as it was passed in.
  EXPECT_THROW(copy_file("C:\\MISSING.ZIP", "X.ZIP"), recovery_return);
  EXPECT_STREQ(last_fatal_message(), "UNABLE TO READ \"C:\\MISSING.ZIP\"!");
  EXPECT_THROW(copy_file("C:\\SOURCE.ZIP", "NODIR\\X.ZIP"), recovery_return);
  EXPECT_STREQ(last_fatal_message(), "UNABLE TO WRITE \"NODIR\\X.ZIP\"!");
}

TEST_F(CopyStep, AllDisksInOneFolderCopyEachArchiveOnceAskingForNone) {
  for (const char* name : {"A.ZIP", "SHARED.ZIP"}) write_file(c_drive() / "D" / name, name);
  // The marker of disk 2 lies beside the archives, which is what makes a request for that disk
  // needless. No marker is written for disk 1, and no key wait is expected for it either.
  write_file(c_drive() / "D" / "DISK2.DID", "");
  std::filesystem::create_directories(c_drive() / "DEST");
  std::snprintf(installer.source_path, path_size, "C:\\D\\");
  // The length of "C:\D\", so the position where a file name is appended to the source path.
  installer.source_end = 5;
  installer.disk_count = 2;
  installer.archive_capacity = 2;
  ASSERT_EQ(dos_chdir("C:\\DEST"), 0);
  copy_archives();  // a disk request would end the key script
  std::vector<std::string> copied(installer.archive_names, installer.archive_names + installer.archive_count);
  // Directory order is not fixed, so the names are sorted before they are compared. A name copied
  // twice would still show as an extra element.
  std::sort(copied.begin(), copied.end());
  EXPECT_EQ(copied, (std::vector<std::string>{"A.ZIP", "SHARED.ZIP"}));
  EXPECT_EQ(installer.archive_capacity, 2);
  EXPECT_EQ(testing_support::read_file(c_drive() / "DEST" / "SHARED.ZIP"), "SHARED.ZIP");
  EXPECT_EQ(pc_headless_key_waits(), 0);
}

TEST_F(CopyStep, TheTableGrowsPastTheDiskCount) {
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) write_file(c_drive() / "D" / name, name);
  std::filesystem::create_directories(c_drive() / "DEST");
  std::snprintf(installer.source_path, path_size, "C:\\D\\");
  installer.source_end = 5;
  // One disk and room for one name, but three archives: the table has to grow twice over its first
  // size, and its capacity must end at exactly 3.
  installer.disk_count = 1;
  installer.archive_capacity = 1;
  ASSERT_EQ(dos_chdir("C:\\DEST"), 0);
  copy_archives();
  EXPECT_EQ(installer.archive_count, 3);
  EXPECT_EQ(installer.archive_capacity, 3);
  EXPECT_TRUE(is_copied_archive("B.ZIP"));
  EXPECT_FALSE(is_copied_archive("b.zip"));  // exact comparison
}

TEST_F(CopyStep, ProgressRisesSteadilyFromOneToOneHundred) {
  installer.archive_capacity = 2;
  installer.member_total = 400;
  installer.archive_count = 2;
  std::vector<int> percents;
  std::vector<int> bars;
  // The capacity of 2 and the 400 members make 402 steps. Step 0 must already show 1 percent and
  // step 402 must show 100, so the loop draws 403 times and includes both ends.
  for (int16_t step = 0; step <= 2 + 400; ++step) {
    show_progress("Unzipping X", step);
    percents.push_back(shown_percent());
    bars.push_back(bar_half_cells());
  }
  EXPECT_EQ(percents.front(), 1);
  EXPECT_EQ(percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_TRUE(std::is_sorted(bars.begin(), bars.end()));
  EXPECT_EQ(bars.back(), 48);
  // The caption is 14 characters with its dots, and 12 blanks fill the 26 cells, so a shorter
  // caption wipes a longer one drawn before it.
  EXPECT_EQ(cells(27, 17, 26), "Unzipping X...            ");
  EXPECT_EQ(attribute_at(27, 17), 0x1F);
  EXPECT_EQ(attribute_at(28, 20), 0x1A);
}

TEST_F(CopyStep, ANegativeMemberTotalKeepsTheBarInsideItsBox) {
  installer.archive_capacity = 1;
  // The sum of both totals is 1 - 5 = -4, which a plain division would turn into a negative share.
  // The box must show 100 percent and a full bar instead.
  installer.member_total = -5;
  // Zeroes the screen so that a cell past the bar still reads as NUL unless the drawing touched
  // it.
  std::memset(screen_memory(), 0, pc_screen_bytes);
  show_progress("Copying A.ZIP", 1);
  EXPECT_EQ(shown_percent(), 100);
  EXPECT_EQ(bar_half_cells(), 48);
  EXPECT_EQ(cells(28 + 24, 20, 1)[0], '\0');  // nothing past the bar area
}

}  // namespace
