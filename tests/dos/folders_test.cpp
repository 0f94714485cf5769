// Deleting, renaming, making and removing folders.
#include <filesystem>
#include <string>

#include "tests/dos/dos_fixture.h"

using testing_support::read_file;
using testing_support::write_file;

namespace {

class dos_folders : public testing_support::dos_fixture {};

TEST_F(dos_folders, remove_deletes_files_only) {
  write_file(c_drive() / "gone.txt", "x");
  write_file(c_drive() / "KEPT.TXT", "x");
  std::filesystem::permissions(c_drive() / "KEPT.TXT", std::filesystem::perms::owner_read);
  std::filesystem::create_directories(c_drive() / "DIR");
  EXPECT_EQ(dos_remove("GONE.TXT"), 0);
  EXPECT_FALSE(std::filesystem::exists(c_drive() / "gone.txt"));
  EXPECT_EQ(dos_remove("GONE.TXT"), -1);
  EXPECT_EQ(dos_last_error(), dos_error_file_not_found);
  EXPECT_EQ(dos_remove("KEPT.TXT"), -1);  // read-only
  EXPECT_EQ(dos_last_error(), dos_error_access_denied);
  EXPECT_EQ(dos_remove("DIR"), -1);
  EXPECT_EQ(dos_last_error(), dos_error_access_denied);
}

TEST_F(dos_folders, rename_moves_on_one_drive_and_never_replaces) {
  write_file(c_drive() / "a.txt", "A");
  write_file(c_drive() / "B.TXT", "B");
  std::filesystem::create_directories(c_drive() / "SUB");
  EXPECT_EQ(dos_rename("A.TXT", "B.TXT"), -1);
  EXPECT_EQ(dos_last_error(), dos_error_access_denied);
  EXPECT_EQ(dos_rename("A.TXT", "D:\\A.TXT"), -1);
  EXPECT_EQ(dos_last_error(), dos_error_not_same_device);
  EXPECT_EQ(dos_rename("missing.txt", "x.txt"), -1);
  EXPECT_EQ(dos_last_error(), dos_error_file_not_found);
  EXPECT_EQ(dos_rename("a.txt", "sub\\moved.ttt"), 0);
  EXPECT_EQ(read_file(c_drive() / "SUB" / "MOVED.TTT"), "A");
  EXPECT_EQ(dos_rename("SUB\\MOVED.TTT", "sub\\moved.ttt"), 0);  // the same name in another case
  EXPECT_EQ(host_names(c_drive() / "SUB"), (std::set<std::string>{"MOVED.TTT"}));
}

TEST_F(dos_folders, mkdir_rmdir_and_the_current_folder) {
  EXPECT_EQ(dos_mkdir("new"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(c_drive() / "NEW"));
  EXPECT_EQ(dos_mkdir("NEW"), -1);
  EXPECT_EQ(dos_last_error(), dos_error_access_denied);
  EXPECT_EQ(dos_mkdir("A\\B"), -1);  // one level only
  EXPECT_EQ(dos_last_error(), dos_error_path_not_found);
  ASSERT_EQ(dos_chdir("NEW"), 0);
  EXPECT_EQ(dos_rmdir("C:\\NEW"), -1);
  EXPECT_EQ(dos_last_error(), dos_error_current_directory);
  ASSERT_EQ(dos_chdir(".."), 0);
  write_file(c_drive() / "NEW" / "F.TXT", "x");
  EXPECT_EQ(dos_rmdir("NEW"), -1);
  EXPECT_EQ(dos_last_error(), dos_error_access_denied);
  ASSERT_EQ(dos_remove("NEW\\F.TXT"), 0);
  EXPECT_EQ(dos_rmdir("NEW"), 0);
  EXPECT_FALSE(std::filesystem::exists(c_drive() / "NEW"));
  EXPECT_EQ(dos_rmdir("\\"), -1);
}

}  // namespace
