// The file refresh rules: module names carried over, the languages the host
// has, and the names the unpacking step derives.
#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "installer/module_name.h"
#include "installer/unpack.h"
#include "installer/update_choice.h"
#include "support/fatal.h"
#include "tests/common/bad_sector.h"
#include "tests/common/host_calls_guard.h"
#include "support/mem.h"
#include "support/spr.h"
#include "tests/common/table.h"
#include "tests/installer/installer_run.h"
#include "tests/installer/release_fixture.h"
#include "tests/installer/steps_fixture.h"

using testing_support::for_each_row;
using testing_support::read_file;
using testing_support::write_file;

namespace {

class Refresh : public installer_testing::steps_fixture {
 protected:
  // QELVO.ZIP with one member of the release and pkunzip.exe in the
  // destination, as the copy step leaves them.
  void copy_release_member(const std::string& member) {
    for (const installer_testing::zip_member& candidate : installer_testing::release_members()) {
      if (candidate.name == member) installer_testing::write_zip(c_drive() / "QELVO.ZIP", {candidate});
    }
    std::filesystem::copy_file(installer_testing::pkunzip_program(), c_drive() / "PKUNZIP.EXE",
                               std::filesystem::copy_options::overwrite_existing);
    if (installer.archive_names == nullptr) {
      installer.archive_names = static_cast<char**>(mem_alloc(sizeof(char*)));
      installer.archive_names[0] = mem_strdup("QELVO.ZIP");
      installer.archive_count = installer.archive_capacity = 1;
    }
    installer.members_done = 0;
  }

  // What a row left in the destination goes, the release copied there stays.
  void remove_all_but_the_release() {
    for (const std::string& name : host_names(c_drive())) {
      if (name != "PKUNZIP.EXE" && name != "QELVO.ZIP") std::filesystem::remove(c_drive() / name);
    }
  }
};

// A rename that fails on the host as a bad sector in the folder would.
int failing_rename(const char*, const char*) {
  errno = EIO;
  return -1;
}

TEST_F(Refresh, ModuleNameOfTheOldFileGoesIntoTheNewOne) {
  struct row {
    std::string input;  // the old file
    std::string new_file;
    std::string output;
  };
  const row rows[] = {
      {"Module Name: Operator's Name\r\nX=1\r\n", "Module Name: QELVO\r\nY=2\r\n",
       "Module Name: Operator's Name\r\nY=2\r\n"},
      {"module name:Tight\r\n", "MODULE NAME: QELVO\r\n", "Module Name: Tight\r\n"},
      {"Module Name:    \r\n", "Module Name: QELVO\r\n", "Module Name: QELVO\r\n"},  // blanks only: unchanged
      {"No name here\r\n", "Module Name: QELVO\r\nY=2", "Module Name: QELVO\r\nY=2"},     // copied unchanged
      {"Module Name: Kept  \r\n", "Module Name: QELVO\r\n", "Module Name: Kept  \r\n"},  // trailing blanks stay
      {"Module Name: First\r\nModule Name: Second\r\n", "a\r\nModule Name: A\r\nModule Name: B\r\n",
       "a\r\nModule Name: Second\r\nModule Name: Second\r\n"},
      {"Module Name: " + std::string(60, 'L') + "\r\n", "Module Name: Q\r\n",
       "Module Name: " + std::string(49, 'L') + "\r\n"},
  };
  for_each_row(rows, [&](const row& r) {
    write_file(c_drive() / "NMDF0000.OLD", r.input);
    write_file(c_drive() / "NMDF0000.NEW", r.new_file);
    carry_module_name("nmdf0000.old", "nmdf0000.new", "QELVO.MDF");
    EXPECT_EQ(read_file(c_drive() / "QELVO.MDF"), r.output);
    EXPECT_FALSE(std::filesystem::exists(c_drive() / "NMDF0000.OLD"));
    EXPECT_FALSE(std::filesystem::exists(c_drive() / "NMDF0000.NEW"));
  });
}

TEST_F(Refresh, MissingWorkFilesStopTheRunAndTheOtherOneStays) {
  write_file(c_drive() / "NMDF0000.OLD", "Module Name: Mine\r\n");
  EXPECT_THROW(carry_module_name("nmdf0000.old", "nmdf0000.new", "QELVO.DMD"), recovery_return);
  EXPECT_STREQ(last_fatal_message(), "CAN'T READ FROM \"nmdf0000.new\"!");
  EXPECT_TRUE(std::filesystem::exists(c_drive() / "NMDF0000.OLD"));
  EXPECT_THROW(carry_module_name("nmdf0009.old", "nmdf0000.new", "QELVO.DMD"), recovery_return);
  EXPECT_STREQ(last_fatal_message(), "CAN'T READ FROM \"nmdf0009.old\"!");
}

// Before the stop, a read error ended a work file as its end would: the
// installed name after the bad place was lost, or the new definition cut short,
// and both work files deleted.
TEST_F(Refresh, AReadErrorInEitherWorkFileStopsTheRunAndBothStay) {
  const std::string past_the_bad_sector = "X=" + std::string(testing_support::bad_sector_offset, 'x') + "\r\n";
  struct row {
    const char* input;
    std::string old_file, new_file;
    const char* message;
  };
  const row rows[] = {
      {"the name after the bad place", past_the_bad_sector + "Module Name: Mine\r\n", "Module Name: QELVO\r\n",
       "CAN'T READ FROM \"nmdf0000.old\"!"},
      {"the new definition over it", "Module Name: Mine\r\n", "Module Name: QELVO\r\n" + past_the_bad_sector,
       "CAN'T READ FROM \"nmdf0000.new\"!"},
  };
  for_each_row(rows, [&](const row& r) {
    write_file(c_drive() / "NMDF0000.OLD", r.old_file);
    write_file(c_drive() / "NMDF0000.NEW", r.new_file);
    {
      testing_support::host_calls_guard bad_sector;
      dos_calls.pread = testing_support::pread_before_bad_sector;
      EXPECT_THROW(carry_module_name("nmdf0000.old", "nmdf0000.new", "QELVO.MDF"), recovery_return);
    }
    EXPECT_STREQ(last_fatal_message(), r.message);
    // Compared whole, not printed: the files are over 128 KB.
    EXPECT_TRUE(read_file(c_drive() / "NMDF0000.OLD") == r.old_file);
    EXPECT_TRUE(read_file(c_drive() / "NMDF0000.NEW") == r.new_file);
  });
}

// Before the stop, the failure was taken for an old copy already put aside:
// the new member was unpacked over the operator's file.
TEST_F(Refresh, AnOperatorsFileThatCannotBePutAsideStopsTheRunBeforeTheMemberIsUnpacked) {
  struct row {
    const char* input;  // the operator's file
    const char* member;
    const char* message;
  };
  const row rows[] = {
      {"QELVO.MSG", "QELVO.MSG", "CAN'T RENAME \"QELVO.MSG\" TO \"QELVO.TTT\"!"},
      {"QELVO.MDF", "QELVO.MDF", "CAN'T RENAME \"QELVO.MDF\" TO \"QELVO.TTM\"!"},
      {"QELVO.DMD", "QELVO.MDF", "CAN'T RENAME \"QELVO.DMD\" TO \"QELVO.TTD\"!"},
  };
  for_each_row(rows, [&](const row& r) {
    copy_release_member(r.member);
    write_file(c_drive() / r.input, "the operator's own");
    {
      testing_support::host_calls_guard bad_folder;
      dos_calls.rename = failing_rename;
      EXPECT_THROW(unpack_archives(), recovery_return);
    }
    EXPECT_EQ(std::string(last_fatal_message()).rfind(r.message, 0), 0u) << last_fatal_message();
    EXPECT_EQ(read_file(c_drive() / r.input), "the operator's own");
    EXPECT_EQ(host_names(c_drive()), (std::set<std::string>{"PKUNZIP.EXE", "QELVO.ZIP", r.input}));
    remove_all_but_the_release();
  });
}

// Before the stop, the copy put aside stayed without a word, and the next run
// took it for the operator's version: over edits made since, or a module
// disabled since.
TEST_F(Refresh, ACopyPutAsideThatCannotBeDeletedStopsTheRun) {
  struct row {
    const char* input;  // the operator's file, read-only
    const char* aside;
    std::string own;    // its bytes
    std::string refreshed;
  };
  const row rows[] = {
      {"QELVO.MSG", "QELVO.TTT", installer_testing::operator_messages,
       installer_testing::merged_by_mergemsg(installer_testing::operator_messages, installer_testing::release_messages, "")},
      {"QELVO.MDF", "QELVO.TTM", "Module Name: Mine\r\n", "Module Name: Mine\r\nLibrary: QELVO\r\n"},
  };
  for_each_row(rows, [&](const row& r) {
    copy_release_member(r.input);
    write_file(c_drive() / r.input, r.own);
    std::filesystem::permissions(c_drive() / r.input, std::filesystem::perms::owner_read);
    EXPECT_THROW(unpack_archives(), recovery_return);
    EXPECT_EQ(std::string(last_fatal_message()).rfind(spr("CAN'T DELETE \"%s\"!", r.aside), 0), 0u) << last_fatal_message();
    EXPECT_EQ(read_file(c_drive() / r.input), r.refreshed);
    EXPECT_EQ(read_file(c_drive() / r.aside), r.own);
    std::filesystem::permissions(c_drive() / r.aside, std::filesystem::perms::owner_all);
    remove_all_but_the_release();
  });
}

// The host calls that decide what a machine switched off keeps, in their order:
// "sync NAME" for a file synced to the disk, "delete NAME" for one deleted.
std::vector<std::string> durability_calls;

std::string file_name_of(const std::string& path) { return std::filesystem::path(path).filename().string(); }

int recording_fsync(int fd) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  if (!std::filesystem::is_directory(path, error)) durability_calls.push_back("sync " + file_name_of(path));
  return dos_real_calls.fsync(fd);
}

int recording_unlink(const char* path) {
  durability_calls.push_back("delete " + file_name_of(path));
  return dos_real_calls.unlink(path);
}

int failing_fsync(int) {
  errno = EIO;
  return -1;
}

struct refreshed_file {
  const char* input;  // the operator's file, refreshed by the member of that name
  const char* aside;
  std::string own;    // its bytes
};

const refreshed_file refreshed_files[] = {
    {"QELVO.MSG", "QELVO.TTT", installer_testing::operator_messages},
    {"QELVO.MDF", "QELVO.TTM", "Module Name: Mine\r\n"},
};

// Before, the copy aside was deleted while the refreshed file could still wait in
// the host's cache: a machine switched off then kept neither.
TEST_F(Refresh, TheRefreshedFileIsOnTheDiskBeforeTheCopyAsideIsDeleted) {
  for_each_row(refreshed_files, [&](const refreshed_file& r) {
    copy_release_member(r.input);
    write_file(c_drive() / r.input, r.own);
    durability_calls.clear();
    {
      testing_support::host_calls_guard recorded;
      dos_calls.fsync = recording_fsync;
      dos_calls.unlink = recording_unlink;
      unpack_archives();
    }
    const auto at = [&](const std::string& call) {
      return std::find(durability_calls.begin(), durability_calls.end(), call) - durability_calls.begin();
    };
    const auto synced = at(std::string("sync ") + r.input);
    const auto deleted = at(std::string("delete ") + r.aside);
    EXPECT_LT(deleted, static_cast<std::ptrdiff_t>(durability_calls.size())) << r.aside << " is not deleted";
    EXPECT_LT(synced, deleted) << r.input << " is not synced before " << r.aside << " goes";
    remove_all_but_the_release();
  });
}

TEST_F(Refresh, ARefreshedFileThatCannotBeSyncedStopsTheRunAndTheCopyAsideStays) {
  for_each_row(refreshed_files, [&](const refreshed_file& r) {
    copy_release_member(r.input);
    write_file(c_drive() / r.input, r.own);
    {
      testing_support::host_calls_guard failing_disk;
      dos_calls.fsync = failing_fsync;
      EXPECT_THROW(unpack_archives(), recovery_return);
    }
    EXPECT_EQ(std::string(last_fatal_message()).rfind(spr("CAN'T WRITE TO \"%s\"!", r.input), 0), 0u)
        << last_fatal_message();
    EXPECT_EQ(read_file(c_drive() / r.aside), r.own);
    remove_all_but_the_release();
  });
}

TEST_F(Refresh, TheHostHasALanguageWhenAnLngLineBeginsWithItsName) {
  struct row {
    std::string input;  // NUVARO.CFG
    bool found;
  };
  const row rows[] = {
      {"LNG=English/ANSI\r\n", true},
      {"lng=english/ansi\r\n", true},            // case of key and value ignored
      {"X=1\r\nLNG=  English/ANSI/More\r\n", true},  // a longer value that begins with the name
      {"  LNG=English/ANSI\r\n", false},          // blanks before the key
      {"LNG=Deutsch/ANSI\r\n", false},
      {"LNGX=English/ANSI\r\n", false},
      {"LNG=\r\n", false},
  };
  for_each_row(rows, [](const row& r) {
    write_file(std::filesystem::path(getenv("DOS_DRIVE_C")) / "NUVARO.CFG", r.input);
    EXPECT_EQ(host_has_language("English/ANSI"), r.found);
  });
  std::filesystem::remove(c_drive() / "NUVARO.CFG");
  EXPECT_FALSE(host_has_language("English/ANSI"));
}

TEST_F(Refresh, MemberNamesAndTheFilesKeptAsTheyAre) {
  EXPECT_EQ(name_before_dot("QELVO.MSG"), 5);
  EXPECT_EQ(name_before_dot("README"), 6);
  EXPECT_EQ(name_before_dot(".X"), 0);
  write_file(c_drive() / "QELVO.DOC", "mine");
  write_file(c_drive() / "NOFILE.DAT", "mine");
  EXPECT_TRUE(keep_if_present("qelvo.doc"));
  EXPECT_TRUE(keep_if_present("NoFile.Dat"));
  EXPECT_FALSE(keep_if_present("OTHER.DOC"));   // missing: unzipped
  EXPECT_FALSE(keep_if_present("QELVO.MSG"));
}

}  // namespace
