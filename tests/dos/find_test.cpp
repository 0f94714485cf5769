// Find first / next on real folders: wildcards, attributes, several searches.
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/table.h"
#include "tests/dos/dos_fixture.h"

using testing_support::for_each_row;
using testing_support::write_file;

namespace {

class DosFind : public testing_support::dos_fixture {
 protected:
  void SetUp() override {
    dos_fixture::SetUp();
    for (const char* name : {"disk1.zip", "DISK2.ZIP", "README", "readme.txt", "NMSG0001.NEW", "nmsg.new", "NMDF0001.NEW",
                             "longfilename.zip", ".dot.zip"}) {
      write_file(c_drive() / name, "12345");
    }
    std::filesystem::create_directories(c_drive() / "SUB");
    write_file(c_drive() / "SUB" / "INNER.ZIP", "1");
  }

  // Every name a search finds, in the order found.
  std::vector<std::string> found(const char* pattern, uint8_t attributes) {
    dos_find_block block;
    dos_set_transfer_area(&block);
    std::vector<std::string> names;
    for (int result = dos_find_first(pattern, attributes); result == 0; result = dos_find_next()) names.push_back(block.name);
    return names;
  }
};

using names = std::vector<std::string>;

TEST_F(DosFind, WildcardsFollowTheDosRules) {
  struct row {
    std::string input;
    uint8_t attributes;
    names expected;
  };
  const row rows[] = {
      {"*.zip", 0, {"DISK1.ZIP", "DISK2.ZIP"}},
      {"*.*", 0, {"DISK1.ZIP", "DISK2.ZIP", "NMDF0001.NEW", "NMSG.NEW", "NMSG0001.NEW", "README", "README.TXT"}},
      {"*", 0, {"README"}},
      {"nmsg*.new", 0, {"NMSG.NEW", "NMSG0001.NEW"}},
      {"DISK?.ZIP", 0, {"DISK1.ZIP", "DISK2.ZIP"}},
      {"readme.TXT", 0, {"README.TXT"}},
      {"*.*", dos_attribute_directory, {"DISK1.ZIP", "DISK2.ZIP", "NMDF0001.NEW", "NMSG.NEW", "NMSG0001.NEW", "README", "README.TXT", "SUB"}},
      {"SUB", 0, {}},
      {"SUB", dos_attribute_directory, {"SUB"}},
      {"C:\\SUB\\*.*", 0, {"INNER.ZIP"}},
      {"c:\\sub\\*.*", dos_attribute_directory, {".", "..", "INNER.ZIP"}},
      {"SUB\\..\\*.ZIP", 0, {"DISK1.ZIP", "DISK2.ZIP"}},
      {"C:*.ZIP", 0, {"DISK1.ZIP", "DISK2.ZIP"}},
      {"*.exe", 0, {}},
      {"MISSING\\*.*", 0, {}},
  };
  for_each_row(rows, [&](const row& r) { EXPECT_EQ(found(r.input.c_str(), r.attributes), r.expected); });
}

// The listing goes through the host-call table like every other host call: a
// folder the host cannot list shows DOS nothing, and the next search sees it again.
TEST_F(DosFind, AFolderTheHostCannotListShowsNoEntries) {
  {
    testing_support::host_calls_guard unreadable_folders;
    dos_calls.opendir = [](const char*) -> DIR* {
      errno = EIO;
      return nullptr;
    };
    EXPECT_EQ(found("*.ZIP", 0), names{});
    EXPECT_EQ(found("disk1.zip", 0), names{});  // not its upper-case spelling: only a listing finds it
  }
  EXPECT_EQ(found("*.ZIP", 0), (names{"DISK1.ZIP", "DISK2.ZIP"}));
}

// A bad sector where DISK2.ZIP's entry lies: the host's listing of the
// folder fails there, as many times as failures_left says.
int failures_left = 0;
dirent* readdir_failing_at_disk2(DIR* folder) {
  dirent* item = dos_real_calls.readdir(folder);
  if (item == nullptr || failures_left == 0 || std::string(item->d_name) != "DISK2.ZIP") return item;
  --failures_left;
  errno = EIO;
  return nullptr;
}

int retry_once(const dos_critical_error&) {
  static int asked = 0;
  return ++asked == 1 ? dos_critical_retry : dos_critical_fail;
}

// Before, the listing ended at the bad place as at the folder's end: the
// archives after it were left out of the search without a word.
TEST_F(DosFind, AListingThatFailsPartWayFailsTheSearchAsAGeneralFailure) {
  testing_support::host_calls_guard bad_sector;
  dos_calls.readdir = readdir_failing_at_disk2;
  failures_left = 1000;
  EXPECT_EQ(found("*.ZIP", 0), names{});
  EXPECT_EQ(dos_last_error(), dos_error_general_failure);
  failures_left = 1;
  dos_set_critical_error_vector(retry_once);
  EXPECT_EQ(found("*.ZIP", 0), (names{"DISK1.ZIP", "DISK2.ZIP"}));  // the retry lists it whole
}

TEST_F(DosFind, TheBlockHoldsTheEntryAndErrorsAreDosOnes) {
  dos_find_block block;
  dos_set_transfer_area(&block);
  std::filesystem::permissions(c_drive() / "README", std::filesystem::perms::owner_read);
  ASSERT_EQ(dos_find_first("README", 0), 0);
  EXPECT_STREQ(block.name, "README");
  EXPECT_EQ(uint32_t{block.size}, 5u);  // a copy: the packed field is not aligned
  EXPECT_EQ(block.attribute, dos_attribute_archive | dos_attribute_read_only);
  EXPECT_GE(block.date >> 9, 40);  // written this century
  EXPECT_EQ(dos_find_next(), -1);
  EXPECT_EQ(dos_last_error(), dos_error_no_more_files);
  EXPECT_EQ(dos_find_first("NONE.TXT", 0), -1);
  EXPECT_EQ(dos_last_error(), dos_error_file_not_found);
  EXPECT_EQ(dos_find_first("NOWHERE\\*.*", 0), -1);
  EXPECT_EQ(dos_last_error(), dos_error_path_not_found);
  EXPECT_EQ(dos_find_first("Q:\\*.*", 0), -1);
  EXPECT_EQ(dos_last_error(), dos_error_invalid_drive);
}

TEST_F(DosFind, InterleavedSearchesEachKeepTheirOwnPlace) {
  dos_find_block zips, news;
  dos_set_transfer_area(&zips);
  ASSERT_EQ(dos_find_first("*.ZIP", 0), 0);
  dos_set_transfer_area(&news);
  ASSERT_EQ(dos_find_first("NM*.NEW", 0), 0);
  dos_set_transfer_area(&zips);
  ASSERT_EQ(dos_find_next(), 0);
  dos_set_transfer_area(&news);
  ASSERT_EQ(dos_find_next(), 0);
  EXPECT_STREQ(zips.name, "DISK2.ZIP");
  EXPECT_STREQ(news.name, "NMSG.NEW");
}

TEST_F(DosFind, FilesThatAppearBetweenCallsAreSeen) {
  dos_find_block block;
  dos_set_transfer_area(&block);
  ASSERT_EQ(dos_find_first("*.ZIP", 0), 0);
  write_file(c_drive() / "LATE.ZIP", "x");
  ASSERT_EQ(dos_find_next(), 0);
  ASSERT_EQ(dos_find_next(), 0);
  EXPECT_STREQ(block.name, "LATE.ZIP");
}

}  // namespace
