// DOS paths: folding of ".", ".." and drives, lookup without regard to case, and
// never a step outside a drive's folder.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dos/dos_internal.h"
#include "tests/common/table.h"
#include "tests/dos/dos_fixture.h"

using testing_support::for_each_row;
using testing_support::write_file;

namespace {

// Paths are checked at two depths here: the text folding alone, and then the host files that the
// DOS calls really reach. fold_dos_path turns input into a drive and a list of names, and
// dos_path_text turns these back into text to compare. dos_host_path and dos_fopen go one step
// further and find the matching host entry under the drive's folder. The tests share the layer's
// state of one current drive and one current folder per drive, so the order of the dos_chdir and
// dos_set_drive calls within a test matters.
class DosPaths : public testing_support::dos_fixture {};

TEST_F(DosPaths, FoldAppliesDrivesDotsAndTheCurrentFolder) {
  std::filesystem::create_directories(c_drive() / "A" / "B");
  // The relative rows below start from this folder, and so do "C:" and "." which fold to it
  // unchanged.
  ASSERT_EQ(dos_chdir("C:\\A\\B"), 0);
  struct row {
    std::string input;
    std::string folded;
  };
  // From C:\A\B, two of the four ".." steps in "..\..\..\..\X" reach the root and the other two
  // stay there, which gives C:\X. "D:FILE" starts from D's own current folder, still its root
  // here, and not from C's.
  const row rows[] = {
      {"X.TXT", "C:\\A\\B\\X.TXT"},      {"..\\X", "C:\\A\\X"},         {"..\\..\\..\\..\\X", "C:\\X"},
      {"\\..\\Y", "C:\\Y"},              {"c:/dir/./sub", "C:\\DIR\\SUB"}, {"D:FILE", "D:\\FILE"},
      {"C:", "C:\\A\\B"},                {".", "C:\\A\\B"},             {"\\", "C:\\"},
      {"sub\\", "C:\\A\\B\\SUB"},        {"d:\\a\\..\\..\\b", "D:\\B"},
  };
  for_each_row(rows, [](const row& r) {
    dos_path path;
    ASSERT_EQ(fold_dos_path(r.input.c_str(), path), dos_ok);
    EXPECT_EQ(dos_path_text(path.drive, path.names), r.folded);
  });
}

TEST_F(DosPaths, BadPathsGiveADosError) {
  struct row {
    std::string input;
    int error;
  };
  // The place of a bad name picks the error: as a folder it gives path not found, as the last name
  // file not found. Length goes by the whole path: in the last row each name has a legal eight
  // letters, but 3 + 9 * 8 + 8 separators make 83 characters, and that is path not found.
  const row rows[] = {
      {"", dos_error_path_not_found},
      {"C:\\A\\\\B", dos_error_path_not_found},
      {"C:\\LONGFOLDERNAME\\X", dos_error_path_not_found},
      {"C:\\X\\LONGFILENAME.TXT", dos_error_file_not_found},
      {"C:\\X\x01Y", dos_error_file_not_found},
      {"C:\\...\\X", dos_error_path_not_found},
      {"C:\\A B", dos_error_file_not_found},
      {"Q:\\X", dos_error_invalid_drive},
      {"1:\\X", dos_error_invalid_drive},
      {"C:\\" + std::string(200, 'A'), dos_error_path_not_found},
      {"C:\\" + std::string(40, '\\'), dos_error_path_not_found},
      {"C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HHHHHHHH\\IIIIIIII", dos_error_path_not_found},
  };
  for_each_row(rows, [](const row& r) {
    dos_path path;
    EXPECT_EQ(fold_dos_path(r.input.c_str(), path), r.error);
  });
}

TEST_F(DosPaths, LookupIgnoresLetterCaseAndHidesNamesDosCannotSee) {
  write_file(c_drive() / "Mixed" / "readme.txt", "hello");
  write_file(c_drive() / "longfilename.txt", "long");
  write_file(c_drive() / ".hidden", "dot");
  std::string host;
  // The host path carries the spelling found on disk, not the one asked for, so it can be compared
  // with the canonical path of "Mixed/readme.txt".
  ASSERT_TRUE(dos_host_path("C:\\MIXED\\README.TXT", host));
  EXPECT_EQ(host, std::filesystem::canonical(c_drive() / "Mixed" / "readme.txt").string());
  // A new name lands upper case.
  ASSERT_TRUE(dos_host_path("c:\\mixed\\new.txt", host));
  EXPECT_EQ(std::filesystem::path(host).filename(), "NEW.TXT");
  // The file exists, but its stem of 12 letters does not fit the eight of a DOS name, so even the
  // exact name in upper case must not open it.
  EXPECT_EQ(dos_fopen("C:\\LONGFILENAME.TXT", "rb"), nullptr);
  EXPECT_EQ(dos_fopen("C:\\.HIDDEN", "rb"), nullptr);
}

TEST_F(DosPaths, NothingOutsideTheDriveFoldersIsTouched) {
  std::filesystem::create_directories(sandbox / "outside");
  write_file(sandbox / "outside" / "secret.txt", "secret");
  // Two links lead out of the drive, one to a folder and one to a file; ALIAS below stays inside
  // it, so links as such are not what is refused.
  std::filesystem::create_symlink(sandbox / "outside", c_drive() / "OUT");
  std::filesystem::create_symlink(sandbox / "outside" / "secret.txt", c_drive() / "LINK.TXT");
  std::filesystem::create_directories(c_drive() / "INSIDE");
  std::filesystem::create_symlink(c_drive() / "INSIDE", c_drive() / "ALIAS");

  const char* paths[] = {"C:\\..\\ESCAPE.TXT", "C:\\..\\..\\..\\ESCAPE.TXT", "..\\OUTSIDE\\SECRET.TXT",
                         "C:\\OUT\\SECRET.TXT", "C:\\OUT\\NEW.TXT", "LINK.TXT", "C:\\..\\OUTSIDE\\X.TXT",
                         "C:\\/..//..\\X", "C:\\OUT", "\x7f\x01..", ""};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    // Results are ignored on purpose: some of these paths fold to a legal name on C: and may
    // succeed. What counts is the state of the sandbox after the loop. Mode "w" would empty
    // secret.txt if a link were followed.
    if (dos_file* file = dos_fopen(path, "w")) {
      dos_fputs("x", file);
      dos_fclose(file);
    }
    dos_mkdir(path);
    dos_remove(path);
    dos_rmdir(path);
  }
  // Comparing whole sets catches a stray new entry as well as a lost one.
  EXPECT_EQ(host_names(sandbox.path()), (std::set<std::string>{"c", "d", "outside"}));
  EXPECT_EQ(host_names(sandbox / "outside"), (std::set<std::string>{"secret.txt"}));
  EXPECT_EQ(testing_support::read_file(sandbox / "outside" / "secret.txt"), "secret");
  // ".." at the root stays at the root.
  dos_file* escape = dos_fopen("C:\\..\\..\\ESCAPE.TXT", "w");
  ASSERT_NE(escape, nullptr);
  dos_fclose(escape);
  EXPECT_TRUE(std::filesystem::exists(c_drive() / "ESCAPE.TXT"));
  // A link that stays inside the drive is followed.
  dos_file* file = dos_fopen("C:\\ALIAS\\IN.TXT", "w");
  ASSERT_NE(file, nullptr);
  dos_fclose(file);
  EXPECT_TRUE(std::filesystem::exists(c_drive() / "INSIDE" / "IN.TXT"));
}

TEST_F(DosPaths, EachDriveKeepsItsCurrentFolder) {
  std::filesystem::create_directories(c_drive() / "SUB");
  std::filesystem::create_directories(d_drive() / "WORK");
  ASSERT_EQ(dos_chdir("SUB"), 0);
  ASSERT_EQ(dos_chdir("D:\\WORK"), 0);
  char cwd[80];
  ASSERT_TRUE(dos_getcwd(cwd, sizeof cwd));
  // Changing D's folder did not change the current drive, so the answer is still C's folder.
  EXPECT_STREQ(cwd, "C:\\SUB");
  // Drives count from 1 for A:, so C: is 3, D: is 4 and Q: is 17.
  EXPECT_EQ(dos_get_drive(), 3);
  ASSERT_TRUE(dos_set_drive(4));
  ASSERT_TRUE(dos_getcwd(cwd, sizeof cwd));
  EXPECT_STREQ(cwd, "D:\\WORK");
  EXPECT_FALSE(dos_set_drive(17));  // Q: is not mapped
  EXPECT_EQ(dos_get_drive(), 4);
  // "D:\WORK" needs 8 bytes with its end mark, so a size of 4 has to fail.
  EXPECT_FALSE(dos_getcwd(cwd, 4));
  EXPECT_EQ(dos_chdir("C:\\MISSING"), -1);
  EXPECT_EQ(dos_last_error(), dos_error_path_not_found);
  // The failed dos_chdir above must leave both the current drive and its folder as they were.
  EXPECT_EQ(std::string(dos_current_host_folder()), std::filesystem::canonical(d_drive() / "WORK").string());
  ASSERT_TRUE(dos_set_drive(3));
  ASSERT_EQ(dos_chdir("\\"), 0);
  ASSERT_TRUE(dos_getcwd(cwd, sizeof cwd));
  EXPECT_STREQ(cwd, "C:\\");
}

TEST_F(DosPaths, TheHostCurrentDirectoryInsideADriveIsTheCurrentFolder) {
  std::filesystem::create_directories(d_drive() / "work" / "sub");
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(d_drive() / "work" / "sub");
  // The reload has to follow the change of the host directory, since the current drive and folder
  // are expected to be taken from it here.
  dos_reload_settings();
  char cwd[80];
  bool got = dos_getcwd(cwd, sizeof cwd);
  // The host directory belongs to the whole process, so it is put back before the first assertion;
  // a failing ASSERT returns at once and would leave later tests in this sandbox.
  std::filesystem::current_path(before);
  ASSERT_TRUE(got);
  EXPECT_STREQ(cwd, "D:\\WORK\\SUB");
}

TEST_F(DosPaths, TheRunningProgramHasADosPath) {
  char path[128];
  ASSERT_TRUE(dos_program_path(path, sizeof path));
  std::string host;
  // Cuts the program's name off at the last backslash, leaving the folder to map back to the host.
  std::string folder(path, std::string(path).rfind('\\'));
  ASSERT_TRUE(dos_host_path(folder.c_str(), host));
  EXPECT_EQ(host, std::filesystem::canonical("/proc/self/exe").parent_path().string());
}

}  // namespace
