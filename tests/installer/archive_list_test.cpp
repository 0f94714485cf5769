// Member lists from the central directory, and the names that may not be unpacked.
#include <string>
#include <vector>

#include "installer/archive_list.h"
#include "support/fatal.h"
#include "tests/common/table.h"
#include "tests/installer/steps_fixture.h"
#include "tests/installer/zip_writer.h"

using installer_testing::zip_member;
using installer_testing::zip_options;
using testing_support::for_each_row;

namespace {

class ArchiveList : public installer_testing::steps_fixture {
 protected:
  // Opens the archive by its bare name, which the current directory resolves, and then drains the
  // list until the null that ends it. The open check does not end the helper, so a refused archive
  // shows up both as a failed expectation here and as a wrong list in the caller.
  std::vector<std::string> list_of(const std::string& archive) {
    std::vector<std::string> names;
    EXPECT_TRUE(open_archive(archive.c_str()));
    while (const char* name = next_archive_member()) names.push_back(name);
    return names;
  }
};

// Later tests rely on this order and this count: the expected lists spell the names in it, and the
// damaged directories are built from three entries. The sizes differ on purpose of coverage: 3000
// bytes, one short line and an empty member.
const std::vector<zip_member> three_members = {
    {"QELVO.MSG", std::string(3000, 'm')}, {"QELVO.MDF", "Module Name: QELVO\n"}, {"README", ""}};

TEST_F(ArchiveList, ListsEveryMemberWithOrWithoutDataDescriptors) {
  struct row {
    std::string input;
    zip_options options;
  };
  const row rows[] = {{"sizes in the local headers", {}}, {"data descriptors", {.data_descriptors = true}}};
  for_each_row(rows, [&](const row& r) {
    installer_testing::write_zip(c_drive() / "A.ZIP", three_members, r.options);
    EXPECT_EQ(list_of("A.ZIP"), (std::vector<std::string>{"QELVO.MSG", "QELVO.MDF", "README"}));
    EXPECT_EQ(next_archive_member(), nullptr);  // the list stays ended
  });
}

TEST_F(ArchiveList, AnArchiveCommentDoesNotHideTheEndRecord) {
  std::string bytes = installer_testing::zip_bytes(three_members);
  const std::string comment = "release 1 of QELVO, PK\x05\x06 in a comment";
  // The last two bytes of an end record give the comment's length, low byte first. The 37
  // characters here fit the low byte, so the high one stays zero; a comment of 256 or more would
  // need both. The comment holds the end record's own signature, so a search backwards from the
  // end of the file meets a false one first.
  bytes[bytes.size() - 2] = static_cast<char>(comment.size());
  testing_support::write_file(c_drive() / "A.ZIP", bytes + comment);
  EXPECT_EQ(list_of("A.ZIP").size(), 3u);
}

TEST_F(ArchiveList, RefusesWhatIsNoArchiveOrHasNoCentralDirectory) {
  struct row {
    std::string input;
    std::string bytes;
  };
  const row rows[] = {
      {"text", std::string(200, 'x')},
      {"short", "PK\x03\x04"},
      {"missing", ""},
      {"no central directory", installer_testing::zip_bytes(three_members, {.central_directory = false})},
  };
  for_each_row(rows, [&](const row& r) {
    if (r.input != "missing") testing_support::write_file(c_drive() / "B.ZIP", r.bytes);
    EXPECT_FALSE(open_archive("B.ZIP"));
    EXPECT_EQ(next_archive_member(), nullptr);
    // Each row uses the same name, so the file must go before the next row. Otherwise "missing"
    // would find the bytes of "short" still there.
    std::filesystem::remove(c_drive() / "B.ZIP");
  });
}

// The list ends where the directory does; before, it ended quietly wherever
// the directory could not be read on, and the members after that place were
// left out of the installation.
TEST_F(ArchiveList, ADirectoryThatEndsBeforeTheEndRecordsCountStopsTheRun) {
  const std::string whole = installer_testing::zip_bytes(three_members);
  std::string counted_one_more = whole;
  // An end record without a comment is 22 bytes long, with its two entry counts at offsets 8 and
  // 10. Both go from 3 to 4, so they still agree with each other and differ just from the
  // directory.
  for (const size_t count_at : {8u, 10u}) ++counted_one_more[whole.size() - 22 + count_at];  // this disk's, all
  std::string second_header_damaged = whole;
  const size_t first_header = whole.find("PK\x01\x02");
  // Changes the last signature byte of the second entry. The first entry stays readable, so one
  // name is listed before the stop.
  second_header_damaged[whole.find("PK\x01\x02", first_header + 1) + 3] = '\x03';
  struct row {
    std::string input;
    std::string bytes;
    size_t listed;  // before the stop
  };
  const row rows[] = {{"the end record counts one more", counted_one_more, 3}, {"the second header damaged", second_header_damaged, 1}};
  for_each_row(rows, [&](const row& r) {
    testing_support::write_file(c_drive() / "D.ZIP", r.bytes);
    ASSERT_TRUE(open_archive("D.ZIP"));
    for (size_t i = 0; i < r.listed; ++i) EXPECT_NE(next_archive_member(), nullptr);
    EXPECT_THROW(next_archive_member(), recovery_return);
    EXPECT_STREQ(last_fatal_message(), "INVALID ZIP FILE: D.ZIP");
  });
}

TEST_F(ArchiveList, ANameThatWouldLeaveTheDestinationStopsTheRun) {
  const std::string long_name(300, 'N');
  // The explicit length keeps the bytes after the NUL; read as a C string, the name would end at
  // "AB".
  const std::string with_nul("AB\0C.TXT", 8);
  const std::string rows[] = {"..\\EVIL.TXT", "SUB/FILE.TXT", "SUB\\FILE.TXT", "C:FILE.TXT", "..",
                              "LONGFILENAME.TXT", "A.B.C", "CON", "nul.txt", "", long_name, with_nul,
                              // DOS refuses them itself: pkunzip.exe could not write the file
                              "\x80X.TXT", "A\xFF", "NAME.", "A B.TXT"};
  for_each_row(rows, [&](const std::string& name) {
    installer_testing::write_zip(c_drive() / "U.ZIP", {{"GOOD.TXT", "x"}, {name, "y"}});
    ASSERT_TRUE(open_archive("U.ZIP"));
    // The good name comes first to show that names are checked as the list reaches them, not when
    // the archive is opened.
    EXPECT_STREQ(next_archive_member(), "GOOD.TXT");
    EXPECT_THROW(next_archive_member(), recovery_return);
    const std::string message = last_fatal_message();
    EXPECT_EQ(message.rfind("UNSAFE MEMBER NAME IN U.ZIP: ", 0), 0u) << message;
  });
}

TEST_F(ArchiveList, DosNamesOfAnyLetterCaseAreListed) {
  // Names come back in the letter case they are stored in, and neither an extension nor a letter
  // is required.
  installer_testing::write_zip(c_drive() / "A.ZIP", {{"qelvo.msg", ""}, {"A.B", ""}, {"X", ""}, {"$~!#%&'.()", ""}});
  EXPECT_EQ(list_of("A.ZIP"), (std::vector<std::string>{"qelvo.msg", "A.B", "X", "$~!#%&'.()"}));
}

}  // namespace
