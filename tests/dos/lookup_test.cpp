// Looking a name up, by an open and by a find without wildcards, gives the entry
// the folder's listing gives: of names DOS sees as one, the upper-case one when
// DOS can see it, else the first in byte order; links only inside the drive.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/common/host_calls_guard.h"
#include "tests/common/table.h"
#include "tests/dos/dos_fixture.h"

using testing_support::for_each_row;
using testing_support::write_file;

namespace {

constexpr uint8_t every_entry = dos_attribute_hidden | dos_attribute_system | dos_attribute_directory;

class DosLookup : public testing_support::dos_fixture {
 protected:
  void SetUp() override {
    dos_fixture::SetUp();
    const std::filesystem::path c = c_drive();
    std::filesystem::create_directories(sandbox / "outside");
    write_file(sandbox / "outside" / "secret.txt", "outside the drive");
    // The upper-case spelling leads out of the drive: the first of the others in byte order.
    std::filesystem::create_symlink(sandbox / "outside" / "secret.txt", c / "QELVO.MSG");
    write_file(c / "qelvo.msg", "lower");
    write_file(c / "Qelvo.msg", "mixed case");
    // The upper-case spelling is a fifo.
    ASSERT_EQ(mkfifo((c / "PIPE.DAT").c_str(), 0666), 0);
    write_file(c / "pipe.dat", "the file beside the fifo");
    // Links that lead nowhere, alone and with twins; the first twin in byte order
    // leads out of the drive.
    std::filesystem::create_symlink(c / "NOTHING", c / "GONE.TXT");
    std::filesystem::create_symlink(c / "NOTHING", c / "KEPT.TXT");
    std::filesystem::create_symlink(sandbox / "outside" / "secret.txt", c / "Kept.txt");
    write_file(c / "kept.txt", "kept");
    // A link inside the drive is seen, and the upper-case spelling wins.
    write_file(c / "SUB" / "target.txt", "through the link");
    std::filesystem::create_symlink(c / "SUB" / "target.txt", c / "INLINK.TXT");
    write_file(c / "inlink.txt", "not this one");
    // Twins without an upper-case spelling, and with one.
    write_file(c / "twin.dat", "t");
    write_file(c / "tWIN.DAT", "tw");
    write_file(c / "Twin.dat", "twi");
    write_file(c / "upper.dat", "u");
    write_file(c / "UPPER.DAT", "up");
    // Host names DOS cannot see, however close to NOTE.TXT.
    for (const char* name : {"note.txt~", ".note.txt", "note .txt", "note.txt.bak", "NOTE.TXT ", "NOT\xc9.TXT", "note.txtx"}) {
      write_file(c / name, "invisible");
    }
    // A folder whose upper-case spelling leads out of the drive.
    std::filesystem::create_symlink(sandbox / "outside", c / "DIR");
    write_file(c / "dir" / "secret.txt", "in the drive's own folder");
  }

  // The listing's view of one name: what a find with a wildcard reports for it.
  // Its last character is the wildcard, so that a big folder is not listed
  // whole for each entry.
  static bool listed_size(const std::string& folder, const std::string& name, uint32_t& size) {
    dos_find_block block;
    dos_set_transfer_area(&block);
    const std::string pattern = folder + name.substr(0, name.size() - 1) + "?";
    for (int result = dos_find_first(pattern.c_str(), every_entry); result == 0; result = dos_find_next()) {
      if (name == block.name) {
        size = block.size;
        return true;
      }
    }
    return false;
  }

  // Looks up each row's name by a find without wildcards and by an open, and
  // compares with the listing.
  void check_that_names_are_found_as_listed() {
  struct row {
    std::string input;      // the DOS path asked for, in the letter case a caller might use
    std::string host_name;  // the entry DOS sees; empty when it sees none
    std::string contents;
  };
  const row rows[] = {
      {"qelvo.msg", "Qelvo.msg", "mixed case"},
      {"PIPE.DAT", "pipe.dat", "the file beside the fifo"},
      {"GONE.TXT", "", ""},
      {"kept.TXT", "kept.txt", "kept"},
      {"InLink.Txt", "INLINK.TXT", "through the link"},
      {"TWIN.DAT", "Twin.dat", "twi"},
      {"upper.dat", "UPPER.DAT", "up"},
      {"note.txt", "", ""},
      {"Dir\\Secret.Txt", "secret.txt", "in the drive's own folder"},
  };
  for_each_row(rows, [&](const row& r) {
    const size_t split = r.input.rfind('\\');
    const std::string folder = split == std::string::npos ? "" : r.input.substr(0, split + 1);
    std::string dos_name = r.input.substr(folder.size());
    for (char& c : dos_name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    dos_find_block block;
    dos_set_transfer_area(&block);
    const int found = dos_find_first(r.input.c_str(), every_entry);
    const int find_error = dos_last_error();
    uint32_t listed = 0;
    const bool is_listed = listed_size(folder, dos_name, listed);
    if (r.host_name.empty()) {
      EXPECT_EQ(found, -1);
      EXPECT_EQ(find_error, dos_error_file_not_found);
      EXPECT_FALSE(is_listed);
      EXPECT_EQ(dos_fopen(r.input.c_str(), "rb"), nullptr);
      EXPECT_EQ(dos_last_error(), dos_error_file_not_found);
      return;
    }
    ASSERT_EQ(found, 0);
    EXPECT_EQ(block.name, dos_name);
    EXPECT_EQ(uint32_t{block.size}, r.contents.size());
    ASSERT_TRUE(is_listed);
    EXPECT_EQ(listed, r.contents.size());
    std::string host;
    ASSERT_TRUE(dos_host_path(r.input.c_str(), host));
    // Opened only once the right entry is known: the fifo would not answer.
    ASSERT_EQ(std::filesystem::path(host).filename(), r.host_name);
    dos_file* file = dos_fopen(r.input.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char bytes[64] = {};
    dos_fread(bytes, 1, sizeof bytes - 1, file);
    dos_fclose(file);
    EXPECT_EQ(std::string(bytes), r.contents);
  });
  }
};

TEST_F(DosLookup, ANameIsFoundAsTheListingShowsIt) { check_that_names_are_found_as_listed(); }

// In a folder of ten thousand names (on ext4 over 256 KB, enough for the 256
// spellings of an 8-letter name), trying a name's spellings one by one costs
// less than reading the folder: what DOS sees must not change with the way.
class DosLookupInABigFolder : public DosLookup {
 protected:
  void SetUp() override {
    DosLookup::SetUp();
    for (int i = 0; i < 10000; ++i) write_file(c_drive() / ("FILL" + std::to_string(i) + ".DAT"), "");
  }
  static inline int listings_read = 0;
};

TEST_F(DosLookupInABigFolder, ANameIsFoundAsTheListingShowsItWithoutReadingTheFolder) {
  check_that_names_are_found_as_listed();
  dos_calls.opendir = [](const char* path) {
    ++listings_read;
    return dos_real_calls.opendir(path);
  };
  dos_find_block block;
  dos_set_transfer_area(&block);
  for (const char* name : {"qelvo.msg", "TWIN.DAT", "gone.txt", "NOTE.TXT", "pkunz000.$$$"}) {
    SCOPED_TRACE(name);
    listings_read = 0;
    dos_find_first(name, every_entry);
    EXPECT_EQ(listings_read, 0);
  }
}

TEST_F(DosLookup, AFindWithoutWildcardsFindsOneEntryAndNothingNext) {
  dos_find_block block;
  dos_set_transfer_area(&block);
  ASSERT_EQ(dos_find_first("twin.dat", 0), 0);
  EXPECT_STREQ(block.name, "TWIN.DAT");
  write_file(c_drive() / "A.DAT", "sorts first");  // a listing by index would meet TWIN.DAT again
  EXPECT_EQ(dos_find_next(), -1);
  EXPECT_EQ(dos_last_error(), dos_error_no_more_files);
  // A dot with no extension after it names the file without one.
  write_file(c_drive() / "plain", "p");
  ASSERT_EQ(dos_find_first("PLAIN.", 0), 0);
  EXPECT_STREQ(block.name, "PLAIN");
  // A folder is found only where the directory bit is asked for.
  EXPECT_EQ(dos_find_first("sub", 0), -1);
  EXPECT_EQ(dos_last_error(), dos_error_file_not_found);
  ASSERT_EQ(dos_find_first("sub", dos_attribute_directory), 0);
  EXPECT_STREQ(block.name, "SUB");
}

// The disk cannot be read where the entries named OPER... lie: their lstat fails
// as an I/O error does, as many times as lstat_failures_left says.
int lstat_failures_left = 0;
int lstat_failing_at_oper(const char* path, struct stat* status) {
  const std::string name = std::filesystem::path(path).filename().string();
  if (lstat_failures_left > 0 && (name.rfind("OPER", 0) == 0 || name.rfind("oper", 0) == 0)) {
    --lstat_failures_left;
    errno = EIO;
    return -1;
  }
  return dos_real_calls.lstat(path, status);
}

int retry(const dos_critical_error&) { return dos_critical_retry; }

// Before, an entry the disk could not read was taken for one that is not there:
// an open found no file, and the installer, seeing no installed message file,
// had the release's unpacked over it.
TEST_F(DosLookup, AnEntryTheDiskCannotReadIsAGeneralFailureNotAMissingFile) {
  write_file(c_drive() / "OPER.MSG", "the operator's");
  write_file(c_drive() / "oper2.msg", "the operator's too");  // found by its other spellings
  testing_support::host_calls_guard bad_sector;
  dos_calls.lstat = lstat_failing_at_oper;
  dos_find_block block;
  dos_set_transfer_area(&block);
  for (const char* name : {"OPER.MSG", "OPER2.MSG"}) {
    SCOPED_TRACE(name);
    lstat_failures_left = 1000;
    EXPECT_EQ(dos_fopen(name, "rb"), nullptr);
    EXPECT_EQ(dos_last_error(), dos_error_general_failure);
    EXPECT_EQ(dos_fopen(name, "wb"), nullptr);  // nor created afresh over it
    EXPECT_EQ(dos_find_first(name, 0), -1);
    EXPECT_EQ(dos_last_error(), dos_error_general_failure);
    lstat_failures_left = 1;
    dos_set_critical_error_vector(retry);
    EXPECT_EQ(dos_find_first(name, 0), 0);  // the retry reads it
    dos_set_critical_error_vector(nullptr);
  }
  dos_calls = dos_real_calls;
  EXPECT_EQ(testing_support::read_file(c_drive() / "OPER.MSG"), "the operator's");
  EXPECT_EQ(testing_support::read_file(c_drive() / "oper2.msg"), "the operator's too");
}

}  // namespace
