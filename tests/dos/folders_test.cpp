// Deleting, renaming and replacing files, making and removing folders.
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/table.h"
#include "tests/dos/dos_fixture.h"

using testing_support::for_each_row;
using testing_support::read_file;
using testing_support::write_file;

namespace {

// Lays out files straight on the host's side of drive C, works on them through the DOS-level
// calls, and then checks both the DOS result and the host names and contents left behind. The
// error code is read right after the call that failed, before another DOS call is made. Plain
// cases run once; the replace cases run with no filler and with 3000 filler files, and must end
// the same both ways. Some replace cases put their own functions into the host-call table, which
// pass the work on to the real calls.
class DosFolders : public testing_support::dos_fixture {};

// The tools' replace, in a small folder, which DOS reads for the twins of a
// name, and in one of thousands of names, where it tries each spelling instead.
class DosReplace : public testing_support::dos_fixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    dos_fixture::SetUp();
    // With a parameter of 0 the loop writes nothing and the folder holds only what the test adds.
    for (int i = 0; i < GetParam(); ++i) write_file(c_drive() / ("FILL" + std::to_string(i) + ".DAT"), "");
  }
  std::set<std::string> names_but_the_filling() const {
    std::set<std::string> names = host_names(c_drive());
    // Dropping the filler lets one expected set serve both folder sizes. A file of a test's own
    // must therefore not start with FILL, or it would vanish from the comparison.
    std::erase_if(names, [](const std::string& name) { return name.starts_with("FILL"); });
    return names;
  }
};
INSTANTIATE_TEST_SUITE_P(SmallAndBigFolders, DosReplace, ::testing::Values(0, 3000));

TEST_F(DosFolders, RemoveDeletesFilesOnly) {
  write_file(c_drive() / "gone.txt", "x");
  write_file(c_drive() / "KEPT.TXT", "x");
  // Owner-read is the host permission that DOS sees as the read-only attribute, which makes the
  // delete below fail.
  std::filesystem::permissions(c_drive() / "KEPT.TXT", std::filesystem::perms::owner_read);
  std::filesystem::create_directories(c_drive() / "DIR");
  EXPECT_EQ(dos_remove("GONE.TXT"), 0);
  EXPECT_FALSE(std::filesystem::exists(c_drive() / "gone.txt"));
  // The same call a second time finds nothing, so the first one left no other spelling behind.
  EXPECT_EQ(dos_remove("GONE.TXT"), -1);
  EXPECT_EQ(dos_last_error(), dos_error_file_not_found);
  EXPECT_EQ(dos_remove("KEPT.TXT"), -1);  // read-only
  EXPECT_EQ(dos_last_error(), dos_error_access_denied);
  EXPECT_EQ(dos_remove("DIR"), -1);
  EXPECT_EQ(dos_last_error(), dos_error_access_denied);
}

TEST_F(DosFolders, RenameMovesOnOneDriveAndNeverReplaces) {
  write_file(c_drive() / "a.txt", "A");
  write_file(c_drive() / "B.TXT", "B");
  std::filesystem::create_directories(c_drive() / "SUB");
  // The three refusals must leave a.txt where it is, since the move into SUB further down starts
  // from it.
  EXPECT_EQ(dos_rename("A.TXT", "B.TXT"), -1);
  EXPECT_EQ(dos_last_error(), dos_error_access_denied);
  EXPECT_EQ(dos_rename("A.TXT", "D:\\A.TXT"), -1);
  EXPECT_EQ(dos_last_error(), dos_error_not_same_device);
  EXPECT_EQ(dos_rename("missing.txt", "x.txt"), -1);
  EXPECT_EQ(dos_last_error(), dos_error_file_not_found);
  // Both paths are in lower case, yet the folder is found as SUB and the new name is stored as
  // MOVED.TTT.
  EXPECT_EQ(dos_rename("a.txt", "sub\\moved.ttt"), 0);
  EXPECT_EQ(read_file(c_drive() / "SUB" / "MOVED.TTT"), "A");
  // Here the target exists because it is the source itself, so the rule against replacing must not
  // refuse it.
  EXPECT_EQ(dos_rename("SUB\\MOVED.TTT", "sub\\moved.ttt"), 0);  // the same name in another case
  EXPECT_EQ(host_names(c_drive() / "SUB"), (std::set<std::string>{"MOVED.TTT"}));
}

// The hooks below capture nothing and so can only record in a global. It outlives a test, which is
// why each run clears it first.
std::vector<std::string> replace_steps;  // the host calls that change the folder, in order

std::string host_file_name(const char* path) { return std::filesystem::path(path).filename().string(); }

TEST_P(DosReplace, PutsTheNewFileInPlaceInOneStepAndDeletesTheTwinsAfter) {
  write_file(c_drive() / "PKUNZ000.$$$", "new");
  write_file(c_drive() / "QELVO.MSG", "old");
  write_file(c_drive() / "qelvo.msg", "a twin");
  write_file(c_drive() / "Qelvo.Msg", "another twin");
  replace_steps.clear();
  // The hook notes the step and then does the real rename, so the checks on the folder afterwards
  // still hold. It is set after the files are written.
  dos_calls.rename = [](const char* from, const char* to) {
    replace_steps.push_back("rename " + host_file_name(from) + " " + host_file_name(to));
    return dos_real_calls.rename(from, to);
  };
  dos_calls.unlink = [](const char* path) {
    replace_steps.push_back("delete " + host_file_name(path));
    return dos_real_calls.unlink(path);
  };
  ASSERT_EQ(dos_replace("pkunz000.$$$", "qelvo.msg"), 0);
  // No delete before the rename: until it, the name holds the old file whole.
  ASSERT_EQ(replace_steps.size(), 3u);
  EXPECT_EQ(replace_steps[0], "rename PKUNZ000.$$$ QELVO.MSG");
  // The two twins may be deleted in either order, so they are compared as a set. The size check
  // above ends the test early if there are fewer than three steps to index.
  EXPECT_EQ((std::set<std::string>{replace_steps[1], replace_steps[2]}),
            (std::set<std::string>{"delete qelvo.msg", "delete Qelvo.Msg"}));
  EXPECT_EQ(names_but_the_filling(), (std::set<std::string>{"QELVO.MSG"}));
  EXPECT_EQ(read_file(c_drive() / "QELVO.MSG"), "new");

  // a file of that name only in lower case, and none at all
  write_file(c_drive() / "NEW.$$$", "newer");
  // OTHER.TXT has no upper-case file to rename over: the new file takes that name and the
  // lower-case one must still go.
  write_file(c_drive() / "other.txt", "old");
  ASSERT_EQ(dos_replace("NEW.$$$", "OTHER.TXT"), 0);
  write_file(c_drive() / "NEW.$$$", "first");
  // With no old file at all, the replace comes down to a plain rename.
  ASSERT_EQ(dos_replace("NEW.$$$", "FRESH.TXT"), 0);
  // QELVO.MSG is still there from the first part, as the three replaces share one folder.
  EXPECT_EQ(names_but_the_filling(), (std::set<std::string>{"QELVO.MSG", "OTHER.TXT", "FRESH.TXT"}));
  EXPECT_EQ(read_file(c_drive() / "OTHER.TXT"), "newer");
}

TEST_P(DosReplace, RefusesWhatDosWouldNotDeleteAndChangesNothing) {
  write_file(c_drive() / "NEW.$$$", "new");
  write_file(c_drive() / "READONLY.TXT", "kept");
  std::filesystem::permissions(c_drive() / "READONLY.TXT", std::filesystem::perms::owner_read);
  write_file(c_drive() / "TWIN.TXT", "kept");
  // TWIN.TXT itself could be replaced, but its lower-case twin is read-only and would have to be
  // deleted too, so the whole replace is refused before anything changes.
  write_file(c_drive() / "twin.txt", "kept, read-only");
  std::filesystem::permissions(c_drive() / "twin.txt", std::filesystem::perms::owner_read);
  std::filesystem::create_directories(c_drive() / "DIR.TXT");
  // Taken once the folder is complete, filler included, so it can be compared with the unfiltered
  // names after every row.
  const std::set<std::string> before = host_names(c_drive());
  struct row {
    std::string input;
    const char* from;
    int error;
  };
  // The input is the target and the second column the source. A folder gives a different error by
  // its role: DIR.TXT as target is access denied, as source it is file not found.
  const row rows[] = {
      {"READONLY.TXT", "NEW.$$$", dos_error_access_denied}, {"TWIN.TXT", "NEW.$$$", dos_error_access_denied},
      {"DIR.TXT", "NEW.$$$", dos_error_access_denied},      {"C:\\", "NEW.$$$", dos_error_access_denied},
      {"D:\\NEW.TXT", "NEW.$$$", dos_error_not_same_device}, {"X.TXT", "MISSING.$$$", dos_error_file_not_found},
      {"X.TXT", "DIR.TXT", dos_error_file_not_found},
  };
  for_each_row(rows, [&](const row& r) {
    EXPECT_EQ(dos_replace(r.from, r.input.c_str()), -1);
    EXPECT_EQ(dos_last_error(), r.error);
    // Checked within each row, so a stray change shows at the row that caused it and not at a
    // later one.
    EXPECT_EQ(host_names(c_drive()), before);
  });
  // Equal names alone would not show that a file had been overwritten.
  EXPECT_EQ(read_file(c_drive() / "READONLY.TXT"), "kept");
  EXPECT_EQ(read_file(c_drive() / "TWIN.TXT"), "kept");
  EXPECT_EQ(read_file(c_drive() / "NEW.$$$"), "new");
}

// The path with its last name in upper case.
std::string with_upper_case_name(const char* path) {
  std::filesystem::path host(path);
  std::string name = host.filename().string();
  // The cast to unsigned char is needed because toupper is undefined for a negative char.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return (host.parent_path() / name).string();
}

// A host that ignores letter case finds the new file under every spelling of its
// name, and none of them is a twin to delete.
TEST_P(DosReplace, OnAHostThatIgnoresLetterCaseTheNewFileStays) {
  write_file(c_drive() / "NEW.$$$", "new");
  write_file(c_drive() / "QELVO.MSG", "old");
  // Such a host, for names stored in upper case, as all of this test's are.
  dos_calls.lstat = [](const char* path, struct stat* status) {
    // The path is tried as given and then in upper case, so a look at qelvo.msg reports the file
    // QELVO.MSG.
    return dos_real_calls.lstat(path, status) == 0 ? 0 : dos_real_calls.lstat(with_upper_case_name(path).c_str(), status);
  };
  // Deleting any spelling removes the upper-case file. If the replace took qelvo.msg for a twin,
  // it would delete the new file and the read below would not give its contents.
  dos_calls.unlink = [](const char* path) { return dos_real_calls.unlink(with_upper_case_name(path).c_str()); };
  ASSERT_EQ(dos_replace("NEW.$$$", "QELVO.MSG"), 0);
  EXPECT_EQ(read_file(c_drive() / "QELVO.MSG"), "new");
}

TEST_F(DosFolders, MkdirRmdirAndTheCurrentFolder) {
  EXPECT_EQ(dos_mkdir("new"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(c_drive() / "NEW"));
  EXPECT_EQ(dos_mkdir("NEW"), -1);
  EXPECT_EQ(dos_last_error(), dos_error_access_denied);
  EXPECT_EQ(dos_mkdir("A\\B"), -1);  // one level only
  EXPECT_EQ(dos_last_error(), dos_error_path_not_found);
  ASSERT_EQ(dos_chdir("NEW"), 0);
  // The current folder is named by its full path here, so the refusal cannot depend on how the
  // caller spells it.
  EXPECT_EQ(dos_rmdir("C:\\NEW"), -1);
  EXPECT_EQ(dos_last_error(), dos_error_current_directory);
  // Leaving the folder lifts that refusal, so the next failure comes from the file inside it.
  ASSERT_EQ(dos_chdir(".."), 0);
  write_file(c_drive() / "NEW" / "F.TXT", "x");
  EXPECT_EQ(dos_rmdir("NEW"), -1);
  EXPECT_EQ(dos_last_error(), dos_error_access_denied);
  ASSERT_EQ(dos_remove("NEW\\F.TXT"), 0);
  EXPECT_EQ(dos_rmdir("NEW"), 0);
  EXPECT_FALSE(std::filesystem::exists(c_drive() / "NEW"));
  // The root can't be removed; just the failure is checked, not its error code.
  EXPECT_EQ(dos_rmdir("\\"), -1);
}

}  // namespace
