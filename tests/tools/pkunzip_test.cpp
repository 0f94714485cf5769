// pkunzip.exe as the installer runs it: one member into the current folder,
// replacing a file of any letter case, with the member's date; its statuses.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/wait.h>

#include "tests/common/table.h"
#include "tests/common/temp_dir.h"
#include "tools/mkdist/zip_writer.h"
#include "tools/pkunzip/extract_member.h"

namespace {

namespace fs = std::filesystem;
using testing_support::for_each_row;
using testing_support::read_file;
using testing_support::temp_dir;
using testing_support::write_file;

// The destination folder, as C: and the current folder of the program.
class pkunzip_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "c");
    write_file(dir / "src/QELVO.MSG", "LANGUAGE {English/ANSI}\r\nBYE0 {Goodbye!}\r\n");
    write_file(dir / "src/QELVO.DOC", std::string(40000, 'd'));
    fs::last_write_time(dir / "src/QELVO.MSG", fs::file_time_type::clock::now() - std::chrono::hours(24 * 100));
  }

  void make_archive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& members,
                    bool data_descriptors = false) {
    release_archive archive{name, {}, 0};
    for (const auto& [source, stored] : members) {
      release_member member;
      member.source_path = (dir / "src" / source).string();
      member.name = stored;
      archive.members.push_back(member);
    }
    std::string error;
    ASSERT_TRUE(write_archive((dir / "c" / name).string(), archive, error)) << error;
    if (data_descriptors) {
      ASSERT_TRUE(rewrite_with_data_descriptors((dir / "c" / name).string(), error)) << error;
    }
  }

  // Runs pkunzip.exe in the destination; its status, and everything it printed.
  int run(const std::string& arguments, std::string* printed = nullptr) {
    std::string command = "cd '" + (dir / "c").string() + "' && env -u DOS_DRIVE_C " + PKUNZIP_PATH + " " +
                          arguments + " >'" + (dir / "printed").string() + "' 2>&1";
    int status = std::system(command.c_str());
    if (printed != nullptr) *printed = read_file(dir / "printed");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::set<std::string> destination_names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "c")) names.insert(entry.path().filename().string());
    return names;
  }

  temp_dir dir;
};

TEST_F(pkunzip_fixture, ReplacesAFileOfAnyCaseQuietlyWithTheMembersDate) {
  make_archive("QELVO1.ZIP", {{"QELVO.MSG", "QELVO.MSG"}, {"QELVO.DOC", "QELVO.DOC"}});
  write_file(dir / "c/qelvo.msg", "the old text");
  std::string printed = "?";
  ASSERT_EQ(run("-# -o QELVO1.ZIP QELVO.MSG", &printed), pkunzip_ok);
  EXPECT_EQ(printed, "");
  // one file of that name, as DOS names a new file
  EXPECT_EQ(destination_names(), (std::set<std::string>{"QELVO1.ZIP", "QELVO.MSG"}));
  EXPECT_EQ(read_file(dir / "c/QELVO.MSG"), read_file(dir / "src/QELVO.MSG"));
  auto difference = fs::last_write_time(dir / "c/QELVO.MSG") - fs::last_write_time(dir / "src/QELVO.MSG");
  EXPECT_LE(std::chrono::abs(std::chrono::duration_cast<std::chrono::seconds>(difference)).count(), 2);

  // a member asked for in another letter case, larger than one copy piece
  ASSERT_EQ(run("-# -o qelvo1.zip qelvo.doc"), pkunzip_ok);
  EXPECT_EQ(read_file(dir / "c/QELVO.DOC"), std::string(40000, 'd'));
}

TEST_F(pkunzip_fixture, ArchivesWithDataDescriptorsExtract) {
  make_archive("STREAM.ZIP", {{"QELVO.DOC", "QELVO.DOC"}, {"QELVO.MSG", "QELVO.MSG"}}, true);
  ASSERT_EQ(run("-# -o STREAM.ZIP QELVO.MSG"), pkunzip_ok);
  EXPECT_EQ(read_file(dir / "c/QELVO.MSG"), read_file(dir / "src/QELVO.MSG"));
}

TEST_F(pkunzip_fixture, WithoutOverwriteAnExistingFileStays) {
  make_archive("QELVO1.ZIP", {{"QELVO.MSG", "QELVO.MSG"}});
  write_file(dir / "c/QELVO.MSG", "kept");
  EXPECT_EQ(run("-# QELVO1.ZIP QELVO.MSG"), pkunzip_cannot_create);
  EXPECT_EQ(read_file(dir / "c/QELVO.MSG"), "kept");
}

TEST_F(pkunzip_fixture, DamagedDataLeavesTheOldFileAndNoWorkFile) {
  write_file(dir / "src/PLAIN.TXT", std::string(3000, 'x'));
  make_archive("BAD.ZIP", {{"PLAIN.TXT", "PLAIN.TXT"}});
  std::string bytes = read_file(dir / "c/BAD.ZIP");
  auto u16 = [&](std::size_t at) { return static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8); };
  std::size_t data = 30 + u16(26) + u16(28);  // after the first local header, its name and extra field
  bytes[data + 2] = static_cast<char>(bytes[data + 2] ^ 0x55);
  write_file(dir / "c/BAD.ZIP", bytes);
  write_file(dir / "c/PLAIN.TXT", "the old file");
  EXPECT_EQ(run("-# -o BAD.ZIP PLAIN.TXT"), pkunzip_damaged_member);
  EXPECT_EQ(read_file(dir / "c/PLAIN.TXT"), "the old file");
  EXPECT_EQ(destination_names(), (std::set<std::string>{"BAD.ZIP", "PLAIN.TXT"}));
}

struct status_row {
  std::string input;  // the command line
  int status;
};

TEST_F(pkunzip_fixture, FailuresHaveTheirStatusAndWriteNothing) {
  make_archive("QELVO1.ZIP", {{"QELVO.MSG", "QELVO.MSG"},
                              {"QELVO.DOC", "SUB/QELVO.DOC"},
                              {"QELVO.DOC", "..\\UP.DOC"},
                              {"QELVO.DOC", "\x80X.TXT"},
                              {"QELVO.DOC", "NAME."}});
  write_file(dir / "c/TEXT.ZIP", "this is no archive, whatever its name says");
  const status_row rows[] = {
      {"", pkunzip_bad_command_line},
      {"-# -o QELVO1.ZIP", pkunzip_bad_command_line},
      {"-x QELVO1.ZIP QELVO.MSG", pkunzip_bad_command_line},
      {"-# -o NONE.ZIP QELVO.MSG", pkunzip_bad_archive},
      {"-# -o TEXT.ZIP QELVO.MSG", pkunzip_bad_archive},
      {"-# -o QELVO1.ZIP NOPE.MSG", pkunzip_no_such_member},
      {"-# -o QELVO1.ZIP SUB/QELVO.DOC", pkunzip_unsafe_name},
      {"-# -o QELVO1.ZIP '..\\UP.DOC'", pkunzip_unsafe_name},
      {"-# -o QELVO1.ZIP C:QELVO.MSG", pkunzip_unsafe_name},
      {"-# -o QELVO1.ZIP CON", pkunzip_unsafe_name},
      // names DOS itself refuses: codes from 0x80 up, a dot with nothing after it
      {"-# -o QELVO1.ZIP '\x80X.TXT'", pkunzip_unsafe_name},
      {"-# -o QELVO1.ZIP NAME.", pkunzip_unsafe_name},
  };
  for_each_row(rows, [&](const status_row& row) {
    std::string printed;
    EXPECT_EQ(run(row.input, &printed), row.status);
    EXPECT_NE(printed, "") << "a failure is told";
    EXPECT_EQ(destination_names(), (std::set<std::string>{"QELVO1.ZIP", "TEXT.ZIP"}));
  });
  EXPECT_FALSE(fs::exists(dir / "UP.DOC"));
}

}  // namespace
