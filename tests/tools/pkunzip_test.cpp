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
#include "tests/installer/zip_writer.h"
#include "tools/mkdist/zip_writer.h"
#include "tools/pkunzip/extract_member.h"

namespace {

namespace fs = std::filesystem;
using installer_testing::zip_member;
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
  // limits: shell commands run before it, a "ulimit" say.
  int run(const std::string& arguments, std::string* printed = nullptr, const std::string& limits = "true") {
    std::string command = "cd '" + (dir / "c").string() + "' && " + limits + " && env -u DOS_DRIVE_C " +
                          PKUNZIP_PATH + " " + arguments + " >'" + (dir / "printed").string() + "' 2>&1";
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
  std::string told;   // a part of the message
};

TEST_F(pkunzip_fixture, FailuresHaveTheirStatusAndWriteNothing) {
  make_archive("QELVO1.ZIP", {{"QELVO.MSG", "QELVO.MSG"},
                              {"QELVO.DOC", "SUB/QELVO.DOC"},
                              {"QELVO.DOC", "..\\UP.DOC"},
                              {"QELVO.DOC", "\x80X.TXT"},
                              {"QELVO.DOC", "NAME."}});
  write_file(dir / "c/TEXT.ZIP", "this is no archive, whatever its name says");
  fs::create_directory(dir / "c/FOLDER.ZIP");
  const status_row rows[] = {
      {"", pkunzip_bad_command_line, "\nUsage: pkunzip [-#] [-o] ARCHIVE MEMBER\n"},
      {"-# -o QELVO1.ZIP", pkunzip_bad_command_line, "\nUsage: pkunzip [-#] [-o] ARCHIVE MEMBER\n"},
      {"-x QELVO1.ZIP QELVO.MSG", pkunzip_bad_command_line, "\nUsage: pkunzip [-#] [-o] ARCHIVE MEMBER\n"},
      {"-# -o NONE.ZIP QELVO.MSG", pkunzip_bad_archive, "pkunzip: NONE.ZIP: "},
      {"-# -o TEXT.ZIP QELVO.MSG", pkunzip_bad_archive, "pkunzip: TEXT.ZIP: "},
      {"-# -o FOLDER.ZIP QELVO.MSG", pkunzip_bad_archive, "pkunzip: FOLDER.ZIP: a folder, not an archive"},
      {"-# -o QELVO1.ZIP NOPE.MSG", pkunzip_no_such_member, "pkunzip: NOPE.MSG is not in QELVO1.ZIP"},
      {"-# -o QELVO1.ZIP SUB/QELVO.DOC", pkunzip_unsafe_name, "pkunzip: SUB/QELVO.DOC: "},
      {"-# -o QELVO1.ZIP '..\\UP.DOC'", pkunzip_unsafe_name, "pkunzip: ..\\UP.DOC: "},
      {"-# -o QELVO1.ZIP C:QELVO.MSG", pkunzip_unsafe_name, "pkunzip: C:QELVO.MSG: "},
      {"-# -o QELVO1.ZIP CON", pkunzip_unsafe_name, "pkunzip: CON: "},
      // names DOS itself refuses: codes from 0x80 up, a dot with nothing after it
      {"-# -o QELVO1.ZIP '\x80X.TXT'", pkunzip_unsafe_name, "pkunzip: \x80X.TXT: "},
      {"-# -o QELVO1.ZIP NAME.", pkunzip_unsafe_name, "pkunzip: NAME.: "},
  };
  for_each_row(rows, [&](const status_row& row) {
    std::string printed;
    EXPECT_EQ(run(row.input, &printed), row.status);
    EXPECT_NE(printed.find(row.told), std::string::npos) << printed;
    EXPECT_EQ(destination_names(), (std::set<std::string>{"QELVO1.ZIP", "TEXT.ZIP", "FOLDER.ZIP"}));
  });
  EXPECT_FALSE(fs::exists(dir / "UP.DOC"));
}

TEST_F(pkunzip_fixture, TwinsInOtherLetterCasesGoOnlyOnceTheNewFileIsInPlace) {
  make_archive("QELVO1.ZIP", {{"QELVO.MSG", "QELVO.MSG"}});
  write_file(dir / "c/QELVO.MSG", "the operator's file");
  write_file(dir / "c/qelvo.msg", "its twin in lower case");
  write_file(dir / "c/Qelvo.Msg", "and one more");
  ASSERT_EQ(run("-# -o QELVO1.ZIP QELVO.MSG"), pkunzip_ok);
  EXPECT_EQ(destination_names(), (std::set<std::string>{"QELVO1.ZIP", "QELVO.MSG"}));
  EXPECT_EQ(read_file(dir / "c/QELVO.MSG"), read_file(dir / "src/QELVO.MSG"));
}

TEST_F(pkunzip_fixture, AFileThatCannotBeReplacedStaysAsItWasAndNoWorkFileIsLeft) {
  struct row {
    std::string input;                  // what stands in the way
    std::vector<std::string> files;     // of the operator, in the destination
    std::vector<std::string> read_only;
    std::string folder;                 // a folder of the member's name
  };
  const row rows[] = {
      {"a read-only file", {"QELVO.MSG"}, {"QELVO.MSG"}, ""},
      {"a read-only twin in another letter case", {"QELVO.MSG", "qelvo.msg"}, {"qelvo.msg"}, ""},
      {"a folder", {}, {}, "QELVO.MSG"},
      {"a folder as the twin", {"QELVO.MSG"}, {}, "qelvo.msg"},
  };
  make_archive("QELVO1.ZIP", {{"QELVO.MSG", "QELVO.MSG"}});
  for_each_row(rows, [&](const row& r) {
    std::set<std::string> names = {"QELVO1.ZIP"};
    for (const std::string& name : r.files) {
      write_file(dir / "c" / name, "the operator's " + name);
      names.insert(name);
    }
    for (const std::string& name : r.read_only) fs::permissions(dir / "c" / name, fs::perms::owner_write, fs::perm_options::remove);
    if (!r.folder.empty()) {
      fs::create_directory(dir / "c" / r.folder);
      names.insert(r.folder);
    }
    std::string printed;
    EXPECT_EQ(run("-# -o QELVO1.ZIP QELVO.MSG", &printed), pkunzip_cannot_create);
    EXPECT_NE(printed.find("pkunzip: QELVO.MSG: "), std::string::npos) << printed;
    EXPECT_EQ(destination_names(), names);
    for (const std::string& name : r.files) EXPECT_EQ(read_file(dir / "c" / name), "the operator's " + name);
    for (const std::string& name : r.read_only) fs::permissions(dir / "c" / name, fs::perms::owner_write, fs::perm_options::add);
    for (const std::string& name : names) {
      if (name != "QELVO1.ZIP") fs::remove(dir / "c" / name);
    }
  });
}

TEST_F(pkunzip_fixture, FilesUnderWorkFileNamesStayAsTheyAre) {
  make_archive("QELVO1.ZIP", {{"QELVO.MSG", "QELVO.MSG"}});
  const std::string kept[] = {"PKUNZIP.$$$", "PKUNZ000.$$$"};  // the old fixed work name, the first of the new ones
  for (const std::string& name : kept) write_file(dir / "c" / name, "the operator's " + name);
  ASSERT_EQ(run("-# -o QELVO1.ZIP QELVO.MSG"), pkunzip_ok);
  EXPECT_EQ(destination_names(), (std::set<std::string>{"QELVO1.ZIP", "QELVO.MSG", "PKUNZIP.$$$", "PKUNZ000.$$$"}));
  EXPECT_EQ(read_file(dir / "c/QELVO.MSG"), read_file(dir / "src/QELVO.MSG"));
  for (const std::string& name : kept) EXPECT_EQ(read_file(dir / "c" / name), "the operator's " + name);
}

TEST_F(pkunzip_fixture, TheFileSizeLimitIsAFullDiskAndLeavesNoWorkFile) {
  make_archive("QELVO1.ZIP", {{"QELVO.DOC", "QELVO.DOC"}});
  write_file(dir / "c/QELVO.DOC", "the old documentation");
  std::string printed;
  // 20 blocks of 512 or 1,024 bytes, as the shell counts them: less than the member's 40,000 bytes
  EXPECT_EQ(run("-# -o QELVO1.ZIP QELVO.DOC", &printed, "ulimit -f 20"), pkunzip_write_failed);
  EXPECT_NE(printed.find("pkunzip: QELVO.DOC: cannot be written whole: the disk is full"), std::string::npos) << printed;
  EXPECT_EQ(read_file(dir / "c/QELVO.DOC"), "the old documentation");
  EXPECT_EQ(destination_names(), (std::set<std::string>{"QELVO1.ZIP", "QELVO.DOC"}));
}

TEST_F(pkunzip_fixture, TheLocalHeaderMustNameTheMemberLetterCaseAside) {
  struct row {
    std::string input;
    std::vector<zip_member> members;
    int status;
    installer_testing::zip_options options;
  };
  const std::string definition = "Module Name: QELVO Account Actions\r\n";
  const std::string messages = "LANGUAGE {English/ANSI}\r\n";
  const std::vector<zip_member> misdirected = {{"QELVO.MSG", messages}, {"QELVO.MDF", definition, "", 0}};
  const std::vector<zip_member> sound = {{"QELVO.MSG", messages}, {"QELVO.MDF", definition}};
  const row rows[] = {
      {"the entry gives another member's header", misdirected, pkunzip_damaged_member, {}},
      {"the entry gives a header of another name", {{"QELVO.MDF", definition, "QELVO.MSG"}}, pkunzip_damaged_member, {}},
      {"its own header, in lower case", {{"QELVO.MDF", definition, "qelvo.mdf"}}, pkunzip_ok, {}},
      // the 64-bit records that lead to the header
      {"ZIP64, another member's header", misdirected, pkunzip_damaged_member, {.zip64 = true}},
      {"ZIP64, its own header", sound, pkunzip_ok, {.zip64 = true}},
  };
  for_each_row(rows, [&](const row& r) {
    installer_testing::write_zip(dir / "c/QELVO1.ZIP", r.members, r.options);
    write_file(dir / "c/QELVO.MDF", "Module Name: Harbour Services\r\n");
    std::string printed;
    EXPECT_EQ(run("-# -o QELVO1.ZIP QELVO.MDF", &printed), r.status);
    EXPECT_EQ(destination_names(), (std::set<std::string>{"QELVO1.ZIP", "QELVO.MDF"}));
    if (r.status == pkunzip_ok) {
      EXPECT_EQ(read_file(dir / "c/QELVO.MDF"), definition);
    } else {
      EXPECT_NE(printed.find("pkunzip: QELVO.MDF: damaged: "), std::string::npos) << printed;
      EXPECT_EQ(read_file(dir / "c/QELVO.MDF"), "Module Name: Harbour Services\r\n");
    }
  });
}

}  // namespace
