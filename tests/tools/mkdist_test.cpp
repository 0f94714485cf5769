// mkdist: release disks from a description, the disk-1 record worked out,
// archives in both forms, and the description's errors with their lines.
#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

#include "tests/common/table.h"
#include "tests/common/temp_dir.h"
#include "tests/host/program_runner.h"
#include "tests/tools/ordinary_user.h"
#include "tools/mkdist/release_description.h"

namespace {

namespace fs = std::filesystem;
using testing_support::for_each_row;
using testing_support::read_file;
using testing_support::temp_dir;
using testing_support::write_file;

// Gives mkdist's exit status, or -1 when the command did not end by exiting, for example after a
// signal. The arguments pass through a shell, and standard error is thrown away, so tests that
// compare messages use run_program instead.
int run_mkdist(const std::string& arguments) {
  std::string command = std::string(MKDIST_PATH) + " " + arguments + " 2>/dev/null";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct archive_member {
  std::string name;
  std::string content;
  time_t mtime;
};

// Reads the whole archive into memory, with the members in archive order. An archive that cannot
// be opened gives a test failure and an empty list.
std::vector<archive_member> read_archive(const fs::path& path) {
  std::vector<archive_member> members;
  int error = 0;
  // ZIP_CHECKCONS makes libzip compare the local headers with the central directory and refuse an
  // archive where they disagree.
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  EXPECT_NE(zip, nullptr) << path;
  if (zip == nullptr) return members;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(zip, i, 0, &stat);
    // The buffer gets the unpacked size that the archive states, and the read below must deliver
    // exactly that many bytes.
    std::string content(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, i, 0);
    EXPECT_EQ(zip_fread(file, content.data(), content.size()), static_cast<zip_int64_t>(content.size()));
    zip_fclose(file);
    // stat.name points into memory of the open archive, so it has to be copied into the member
    // before zip_close.
    members.push_back({stat.name, content, stat.mtime});
  }
  zip_close(zip);
  return members;
}

// Keeps the archive's order, so comparing with a list of names checks the order of the members as
// well.
std::vector<std::string> names_of(const std::vector<archive_member>& members) {
  std::vector<std::string> names;
  for (const archive_member& member : members) names.push_back(member.name);
  return names;
}

// A small release: two disks, a message file, a definition, notes, a program.
class ReleaseFixture : public ::testing::Test {
 protected:
  // Runs before each test, in a new temporary folder. The file sizes differ from one another, so a
  // wrong file or a wrong sum shows up in the comparisons.
  void SetUp() override {
    write_file(dir / "src/QELVO.MSG", "LANGUAGE English/ANSI\r\n3 {Bye}\r\n");
    write_file(dir / "src/QELVO.MDF", "Module Name: QELVO\r\n");
    write_file(dir / "src/notes.rln", std::string(3000, 'n'));
    // Lies below the description's own folder, so the plain name libqelvo.so is found only when
    // this folder is given with --search.
    write_file(dir / "src/build/libqelvo.so", std::string(5000, 'x'));
    write_file(dir / "tools/pkunzip", std::string(777, 'p'));
    write_file(dir / "tools/installer", std::string(999, 'i'));
    // Forty days back, so a member stamped with the time of the build cannot pass for one stamped
    // with its file's time.
    fs::last_write_time(dir / "src/QELVO.MDF", fs::file_time_type::clock::now() - std::chrono::hours(24 * 40));
    write_file(dir / "src/release.txt",
               "# the sample release\n"
               "language ENGLISH/ANSI\n"
               "disk 1\n"
               "archive QELVO1.ZIP\n"
               "QELVO.MSG\n"
               "QELVO.MDF   # its definition\n"
               "libqelvo.so as QELVO.DLL\n"
               "disk 2\n"
               "archive QELVO2.ZIP\n"
               "notes.rln\n");
  }

  std::string tools() const {
    return "--pkunzip " + (dir / "tools/pkunzip").string() + " --installer " + (dir / "tools/installer").string();
  }
  // Kept apart from tools() so that a test can leave it out. It begins with a space because it is
  // appended to other arguments.
  std::string build_folder() const { return " --search " + (dir / "src/build").string(); }

  temp_dir dir;
};

TEST_F(ReleaseFixture, SeparateDisksWithTheRecordWorkedOut) {
  // This failed run and the next one use the same output folder. As mkdist refuses a folder that
  // is not empty, the second can succeed only if the first left nothing in it.
  ASSERT_EQ(run_mkdist(tools() + " " + (dir / "src/release.txt").string() + " " + (dir / "out").string()), 1)
      << "the library is found only in the build folder";
  ASSERT_EQ(run_mkdist(tools() + build_folder() + " " + (dir / "src/release.txt").string() + " " + (dir / "out").string()),
            0);
  fs::path disk1 = dir / "out/DISK1", disk2 = dir / "out/DISK2";
  EXPECT_EQ(read_file(disk2 / "DISK2.DID").empty(), false);
  EXPECT_FALSE(fs::exists(disk2 / "DISK1.DID"));
  EXPECT_EQ(read_file(disk1 / "PKUNZIP.EXE"), std::string(777, 'p'));
  EXPECT_EQ(read_file(disk1 / "INSTALL.EXE"), std::string(999, 'i'));
  // On the host the copied program must keep or gain the owner's execute bit; its content alone
  // would not show that.
  EXPECT_NE(fs::status(disk1 / "PKUNZIP.EXE").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(read_file(disk2 / "PKUNZIP.EXE"), std::string(777, 'p'));  // the last disk asked for has it too

  std::vector<archive_member> first = read_archive(disk1 / "QELVO1.ZIP");
  // The members come in the order of the description. The library appears under the name given
  // after "as".
  EXPECT_EQ(names_of(first), (std::vector<std::string>{"QELVO.MSG", "QELVO.MDF", "QELVO.DLL"}));
  EXPECT_EQ(first[2].content, std::string(5000, 'x'));
  // The file clock may count from another epoch than the system clock, so the time is converted
  // before it is compared with the archive's time_t.
  time_t source_time = std::chrono::system_clock::to_time_t(
      std::chrono::file_clock::to_sys(fs::last_write_time(dir / "src/QELVO.MDF")));
  EXPECT_LE(std::abs(first[1].mtime - source_time), 2);  // DOS keeps the time in 2-second steps
  // The description says notes.rln; without an "as", the member gets the name in capitals.
  EXPECT_EQ(names_of(read_archive(disk2 / "QELVO2.ZIP")), std::vector<std::string>{"NOTES.RLN"});

  // archives and PKUNZIP.EXE are copied to the destination, the members
  // unpacked, and the message file's unpacked copy waits beside the merge
  int64_t needed = fs::file_size(disk1 / "QELVO1.ZIP") + fs::file_size(disk2 / "QELVO2.ZIP") + 777 +
                   2 * fs::file_size(dir / "src/QELVO.MSG") + fs::file_size(dir / "src/QELVO.MDF") + 5000 + 3000;
  // Two disks and four members, three in the first archive and one in the second. Here QELVO.MSG
  // has 32 bytes and QELVO.MDF 20, so the byte count is both archives' sizes plus 777 + 64 + 20 +
  // 5000 + 3000, or 8861. PKUNZIP.EXE counts once although both disks hold it.
  EXPECT_EQ(read_file(disk1 / "DISK1.DID"), "2 4 " + std::to_string(needed) + " ENGLISH/ANSI\r\n");
}

TEST_F(ReleaseFixture, OneFolderHoldsEveryDisk) {
  // The disks' files have different names, so they can lie side by side, and the two programs are
  // needed only once.
  ASSERT_EQ(run_mkdist("--one-folder " + tools() + build_folder() + " " + (dir / "src/release.txt").string() + " " + (dir / "out").string()), 0);
  for (const char* name : {"DISK1.DID", "DISK2.DID", "QELVO1.ZIP", "QELVO2.ZIP", "PKUNZIP.EXE", "INSTALL.EXE"}) {
    EXPECT_TRUE(fs::exists(dir / "out" / name)) << name;
  }
  EXPECT_FALSE(fs::exists(dir / "out/DISK1"));
}

TEST_F(ReleaseFixture, WithoutLanguageTheRecordHasThreeFields) {
  write_file(dir / "src/plain.txt", "disk 1\narchive A.ZIP\nQELVO.MDF\n");
  ASSERT_EQ(run_mkdist(tools() + " " + (dir / "src/plain.txt").string() + " " + (dir / "out").string()), 0);
  std::string record = read_file(dir / "out/DISK1/DISK1.DID");
  // 20 is the size of QELVO.MDF and 777 that of pkunzip. Only a message file is counted twice, so
  // the definition is added once, and the record ends directly after the number.
  EXPECT_EQ(record, "1 1 " + std::to_string(fs::file_size(dir / "out/DISK1/A.ZIP") + 20 + 777) + "\r\n");
}

// The installer sees one name in either letter case, and copies it once.
TEST_F(ReleaseFixture, AnArchiveOnTwoDisksCountsOnceAndCannotShareAFolder) {
  // The host's file system may take the two spellings for different files, so a plain test for an
  // existing file would miss the second one.
  for (const std::string second : {"A.ZIP", "a.zip"}) {
    SCOPED_TRACE(second);
    // Both output folders are emptied for the second round, since mkdist refuses one with files in
    // it.
    fs::remove_all(dir / "out");
    fs::remove_all(dir / "one");
    write_file(dir / "src/twice.txt", "disk 1\narchive A.ZIP\nQELVO.MDF\ndisk 2\narchive " + second + "\nQELVO.MDF\n");
    ASSERT_EQ(run_mkdist(tools() + " " + (dir / "src/twice.txt").string() + " " + (dir / "out").string()), 0);
    // Two disks, but one member: the repeated archive adds nothing to the member count.
    EXPECT_EQ(read_file(dir / "out/DISK1/DISK1.DID").substr(0, 4), "2 1 ");
    EXPECT_EQ(run_mkdist("--one-folder " + tools() + " " + (dir / "src/twice.txt").string() + " " + (dir / "one").string()), 1);
  }
}

TEST_F(ReleaseFixture, OutputThatIsNotEmptyIsRefused) {
  write_file(dir / "out/OLD.TXT", "left over");
  EXPECT_EQ(run_mkdist(tools() + build_folder() + " " + (dir / "src/release.txt").string() + " " + (dir / "out").string()), 1);
  // The refusal comes before anything is written, so not even the first disk's folder appears
  // beside the old file.
  EXPECT_FALSE(fs::exists(dir / "out/DISK1"));
}

// A file size limit (ulimit -f, in blocks of 512 bytes) fails the write of
// the first archive: said with the archive's name, and no part of it is left.
TEST_F(ReleaseFixture, AFileSizeLimitIsAWriteErrorThatLeavesNoArchive) {
  std::string unpackable;  // bytes that deflate cannot shrink below the limit
  // The random sequence is the same on every run. Its unsigned product wraps at 32 bits, and the
  // byte is taken from the top because the low bits of such a generator repeat after short
  // periods.
  for (uint32_t seed = 1; unpackable.size() < 20000;) {
    seed = seed * 1103515245u + 12345u;
    unpackable += static_cast<char>(seed >> 24);
  }
  write_file(dir / "src/QELVO.MSG", unpackable);
  // The limit is set in the shell that starts mkdist, which inherits it: 8 blocks are 4096 bytes,
  // far below the 20000 of the message file. The command runs in the temporary folder, so the
  // message names the output as out/ and not by a full path.
  const host_testing::program_run run =
      host_testing::run_program(dir.path(), "ulimit -f 8; " + std::string(MKDIST_PATH) + " " + tools() +
                                                build_folder() + " src/release.txt out");
  // Passing the limit also raises SIGXFSZ, which ends a process by default. A status of 1 together
  // with the message shows that mkdist got the failed write back as an error.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("mkdist: out/DISK1/QELVO1.ZIP: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
  // Goes through the whole output tree, so a temporary file under some other name would be noticed
  // too. Folders already made may stay.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir / "out")) {
    EXPECT_TRUE(entry.is_directory()) << entry.path();
  }
}

// A write that fails part way (the file-size limit, in blocks of 512 bytes)
// leaves no file cut short that the disks could be taken with: the archive
// rewritten with data descriptors, a program copied to disk 1.
TEST_F(ReleaseFixture, AWriteThatFailsPartWayLeavesNoPartOfItsFile) {
  struct row {
    std::string input;
    std::string options;
    std::string description;
    std::string cut;  // the file that cannot be written whole, in out/DISK1
  };
  write_file(dir / "src/many.txt", "disk 1\narchive MANY.ZIP\ngenerate 3000\n");
  // This run has no limit and no descriptors. It is there to measure the archive that libzip
  // writes.
  ASSERT_EQ(run_mkdist(tools() + " " + (dir / "src/many.txt").string() + " " + (dir / "plain").string()), 0);
  // the archive as libzip writes it fits; its descriptors, 16 bytes a member, do not
  const uintmax_t plain_size = fs::file_size(dir / "plain/DISK1/MANY.ZIP");
  // Rounds up to whole blocks: 300000 bytes would give 585 + 1 = 586 blocks, or 300032 bytes. The
  // spare room is at most 512 bytes, while 3000 descriptors need 48000, so the first form fits and
  // the second cannot.
  const std::string rewrite_limit = std::to_string(plain_size / 512 + 1);
  // Replaced only after the measuring run. It is larger than the second row's 4096 bytes but fits
  // the first row's limit, as 3000 members take over 300000 bytes in headers alone; so each row
  // fails at the file it names.
  write_file(dir / "tools/pkunzip", std::string(20000, 'p'));  // the archives of release.txt are far smaller
  const row rows[] = {
      {"the rewrite with data descriptors", "--data-descriptors", "src/many.txt", "MANY.ZIP"},
      {"the copy of pkunzip.exe", "", "src/release.txt", "PKUNZIP.EXE"},
  };
  for_each_row(rows, [&](const row& r) {
    // Removes what the previous row left, which mkdist would otherwise refuse as an output folder
    // that is not empty.
    fs::remove_all(dir / "out");
    const std::string limit = r.cut == "MANY.ZIP" ? rewrite_limit : "8";
    const host_testing::program_run run = host_testing::run_program(
        dir.path(), "ulimit -f " + limit + "; " + MKDIST_PATH + " " + r.options + " " + tools() + build_folder() + " " +
                        r.description + " out");
    EXPECT_EQ(run.status, 1);
    // The whole of standard error is compared, so a second message or another file's name fails
    // the row.
    EXPECT_EQ(run.err, "mkdist: out/DISK1/" + r.cut + ": cannot be written: File too large\n");
    EXPECT_FALSE(fs::exists(dir / "out/DISK1" / r.cut));
  });
}

struct damaged_input {
  std::string input;    // mkdist's arguments, in a folder of damaged and mistyped files
  int status;
  std::string message;  // all of standard error
};

TEST(MkdistDamagedInput, NamesTheFileAndTheReason) {
  temp_dir dir;
  // mkdist is run here as an ordinary user, who must be able to enter the folder and write the
  // output into it.
  testing_support::open_to_everyone(dir.path());
  write_file(dir / "A.MDF", "Module Name: QELVO\r\n");
  write_file(dir / "GOOD.DSC", "disk 1\narchive A.ZIP\nA.MDF\n");
  // Writing a file below FOLDER.DSC makes that name a folder. Opening a folder can succeed where
  // reading it does not, so it is a case apart from a missing file.
  write_file(dir / "FOLDER.DSC/A.MDF", "in a folder named like a description");
  write_file(dir / "LOCKED.DSC", "disk 1\narchive A.ZIP\nA.MDF\n");
  write_file(dir / "LOCKED.MDF", "unreadable");
  write_file(dir / "MEMBER.DSC", "disk 1\narchive A.ZIP\nLOCKED.MDF\n");
  write_file(dir / "PLAIN", "a file, not a folder");
  write_file(dir / "FULL/OLD.TXT", "of an earlier release");
  fs::create_directory(dir / "LOCKED_OUT");
  // The permissions are taken away last, after the files have been written.
  for (const char* locked : {"LOCKED.DSC", "LOCKED.MDF", "LOCKED_OUT"}) fs::permissions(dir / locked, fs::perms::none);
  // A built mkdist has no installed programs: every row gives them (a row's own option comes later and wins).
  write_file(dir / "I.EXE", "installer");
  write_file(dir / "P.EXE", "pkunzip");
  const std::string programs = "--installer I.EXE --pkunzip P.EXE ";
  // Rows that could produce output have folders of their own, so the result of one row does not
  // decide another. An error in a listed member is reported with the description's line, as in
  // MEMBER.DSC:3, and an error in a whole file with its name alone.
  const damaged_input rows[] = {
      {"FOLDER.DSC OUT1", 1, "mkdist: FOLDER.DSC: cannot be read: Is a directory\n"},
      {"MISSING.DSC OUT2", 1, "mkdist: MISSING.DSC: cannot be read: No such file or directory\n"},
      {"LOCKED.DSC OUT3", 1, "mkdist: LOCKED.DSC: cannot be read: Permission denied\n"},
      {"MEMBER.DSC OUT4", 1, "mkdist: MEMBER.DSC:3: the file ./LOCKED.MDF cannot be read: Permission denied\n"},
      {"GOOD.DSC PLAIN", 1, "mkdist: PLAIN: cannot hold the disks: Not a directory\n"},
      {"GOOD.DSC FULL", 1, "mkdist: FULL: cannot hold the disks: Directory not empty\n"},
      {"GOOD.DSC PLAIN/OUT", 1, "mkdist: PLAIN/OUT/DISK1: cannot be made: Not a directory\n"},
      {"GOOD.DSC LOCKED_OUT", 1, "mkdist: LOCKED_OUT: cannot be read: Permission denied\n"},
      {"--installer FOLDER.DSC GOOD.DSC OUT5", 1, "mkdist: FOLDER.DSC: cannot be read: Is a directory\n"},
      {"--pkunzip MISSING.EXE GOOD.DSC OUT6", 1, "mkdist: MISSING.EXE: cannot be read: No such file or directory\n"},
      {"GOOD.DSC NEW/DEEPER/OUT", 0, ""},  // a missing output folder is made
  };
  for_each_row(rows, [&](const damaged_input& row) {
    // Root may read files whatever their permission bits say, so the "Permission denied" rows need
    // the ordinary user even when the tests are started by root.
    const host_testing::program_run run =
        host_testing::run_program(dir.path(), testing_support::as_ordinary_user(MKDIST_PATH) + " " + programs + row.input);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.err, row.message);
  });
  EXPECT_TRUE(fs::exists(dir / "NEW/DEEPER/OUT/DISK1/DISK1.DID"));
  // The file that was given as an output folder must still have its old content after the
  // refusals.
  EXPECT_EQ(read_file(dir / "PLAIN"), "a file, not a folder");
}

// An installed mkdist (PREFIX/bin/mkdist) takes the installer and pkunzip.exe
// installed with it unless it is given others; without them it makes nothing.
TEST_F(ReleaseFixture, AnInstalledMkdistTakesTheInstalledPrograms) {
  const fs::path prefix = dir / "prefix";
  fs::create_directories(prefix / "bin");
  // The programs are looked for relative to where mkdist itself lies, so the test runs a copy
  // inside a prefix of its own instead of the built one.
  fs::copy_file(MKDIST_PATH, prefix / "bin/mkdist");
  // Leaves out tools(), so a call with an empty argument depends on the installed programs alone.
  // The output folder is OUT for all calls.
  const auto mkdist = [&](const std::string& arguments) {
    return host_testing::run_program(dir.path(), (prefix / "bin/mkdist").string() + build_folder() + " " + arguments +
                                                     " " + (dir / "src/release.txt").string() + " OUT");
  };

  // With neither program present the installer is the one reported; pkunzip.exe is named only once
  // the installer exists.
  host_testing::program_run run = mkdist("");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "mkdist: no installer is installed (" + (prefix / "lib/qelvo/installer").string() +
                         "): give one with --installer PROGRAM\n");
  write_file(prefix / "lib/qelvo/installer", "the installed installer");
  run = mkdist("");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "mkdist: no pkunzip.exe is installed (" + (prefix / "lib/qelvo/pkunzip.exe").string() +
                         "): give one with --pkunzip PROGRAM\n");
  // Looked at after both failures. It also means the successful run below starts without an output
  // folder.
  EXPECT_FALSE(fs::exists(dir / "OUT"));

  write_file(prefix / "lib/qelvo/pkunzip.exe", "the installed pkunzip.exe");
  run = mkdist("");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(dir / "OUT/DISK1/INSTALL.EXE"), "the installed installer");
  EXPECT_EQ(read_file(dir / "OUT/DISK1/PKUNZIP.EXE"), "the installed pkunzip.exe");
  // The next run writes to the same OUT, which must not have files in it.
  fs::remove_all(dir / "OUT");
  // Both installed programs are still in place, so the contents found below show that the options
  // win over them.
  run = mkdist(tools());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(dir / "OUT/DISK1/INSTALL.EXE"), std::string(999, 'i'));
  EXPECT_EQ(read_file(dir / "OUT/DISK1/PKUNZIP.EXE"), std::string(777, 'p'));
}

// Reads size bytes, at most 4, beginning with the last and most significant. The bytes 50 4B 03 04
// become 0x04034B50. The cast to uint8_t keeps bytes from 0x80 up from being extended with their
// sign.
uint32_t little_endian(const std::string& bytes, std::size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

TEST_F(ReleaseFixture, DataDescriptorsFollowEveryMembersData) {
  // The library is given with its path from the description's folder, so this run needs no
  // --search. The members are 2 files and 1001 generated ones, 1003 together.
  write_file(dir / "src/many.txt", "disk 1\narchive MANY.ZIP\nQELVO.MSG\nbuild/libqelvo.so as QELVO.DLL\ngenerate 1001\n");
  ASSERT_EQ(run_mkdist("--data-descriptors " + tools() + " " + (dir / "src/many.txt").string() + " " + (dir / "out").string()), 0);
  fs::path archive = dir / "out/DISK1/MANY.ZIP";
  std::vector<archive_member> members = read_archive(archive);
  // Stops the test when the count is wrong, because fixed indexes up to 1002 follow.
  ASSERT_EQ(members.size(), 1003u);
  EXPECT_EQ(members[0].content, read_file(dir / "src/QELVO.MSG"));
  EXPECT_EQ(members[1].content, std::string(5000, 'x'));
  // Generated names count from 1 with seven digits, so the last of the 1001, at index 1002, is
  // G0001001.DAT.
  EXPECT_EQ(members[2].name, "G0000001.DAT");
  EXPECT_EQ(members[1002].name, "G0001001.DAT");
  EXPECT_EQ(read_file(dir / "out/DISK1/DISK1.DID").substr(0, 7), "1 1003 ");

  // walk the local headers: flag bit 3, no CRC and no sizes in the header
  std::string bytes = read_file(archive);
  // at is the start of the current local header. The members must follow one another without gaps,
  // in the order of the central directory, or the signature check in the loop fails.
  std::size_t at = 0;
  for (const archive_member& member : members) {
    ASSERT_EQ(little_endian(bytes, at, 4), 0x04034B50u) << member.name;
    EXPECT_EQ(little_endian(bytes, at + 6, 2) & 0x0008, 0x0008u) << member.name;
    // The CRC is at byte 14 of a local header, the compressed size at 18 and the uncompressed size
    // at 22. With flag bit 3 set, their real values stand in the descriptor after the data.
    EXPECT_EQ(little_endian(bytes, at + 14, 4), 0u);
    EXPECT_EQ(little_endian(bytes, at + 18, 4), 0u);
    EXPECT_EQ(little_endian(bytes, at + 22, 4), 0u);
    // The fixed part of the header has 30 bytes, followed by the name and the extra field, whose
    // lengths are at 26 and 28. For the 9-character QELVO.MSG without an extra field, the data
    // starts 39 bytes after at.
    std::size_t data = at + 30 + little_endian(bytes, at + 26, 2) + little_endian(bytes, at + 28, 2);
    // the descriptor is found after the data by its sizes, as a reader that scans for it does
    std::size_t descriptor = bytes.find("PK\x07\x08", data);
    ASSERT_NE(descriptor, std::string::npos);
    // A descriptor is the signature, the CRC, the compressed size and the uncompressed size, four
    // bytes each, so the sizes are at 8 and 12.
    uint32_t compressed = little_endian(bytes, descriptor + 8, 4);
    // The stored size must lead exactly to the place where the signature was found. A match inside
    // the compressed data would fail here.
    EXPECT_EQ(descriptor, data + compressed) << member.name;
    EXPECT_EQ(little_endian(bytes, descriptor + 12, 4), member.content.size()) << member.name;
    // The descriptor's 16 bytes end the member, and the next local header starts right behind
    // them.
    at = descriptor + 16;
  }
  EXPECT_EQ(little_endian(bytes, at, 4), 0x02014B50u);  // the central directory follows the last member
}

// The bundled sample release, with a stand-in for the built module library.
TEST(SampleRelease, BuildsIntoTwoDisks) {
  temp_dir dir;
  // Only the built files are written here. The description and the other members come from the
  // source tree, and --search adds the folder with the library.
  write_file(dir / "build/libqelvo.so", "library");
  write_file(dir / "build/installer", "installer");
  write_file(dir / "build/pkunzip.exe", "pkunzip");
  std::string sample = std::string(QELVO_SOURCE_DIR) + "/sample/release/QELVO.DSC";
  ASSERT_EQ(run_mkdist("--search " + (dir / "build").string() + " --installer " + (dir / "build/installer").string() +
                       " --pkunzip " + (dir / "build/pkunzip.exe").string() + " " + sample + " " + (dir / "out").string()),
            0);
  EXPECT_EQ(names_of(read_archive(dir / "out/DISK1/QELVO1.ZIP")),
            (std::vector<std::string>{"QELVO.MDF", "QELVO.MSG", "QELVO.DLL"}));
  EXPECT_EQ(names_of(read_archive(dir / "out/DISK2/QELVO2.ZIP")), (std::vector<std::string>{"QELVO.DOC", "QELVO.RLN"}));
  std::string record = read_file(dir / "out/DISK1/DISK1.DID");
  // Two disks, and five members: three in the first archive and two in the second.
  EXPECT_EQ(record.substr(0, 4), "2 5 ");
  // The byte count in the middle is left open, as it changes with the sample's files. The 15
  // characters are the space, the 12 of the language and the line end.
  EXPECT_EQ(record.substr(record.size() - 15), " ENGLISH/ANSI\r\n");
}

struct description_row {
  std::string input;
  int line;
  std::string message_part;
};

TEST(ReleaseDescription, ErrorsNameTheirLine) {
  temp_dir dir;
  write_file(dir / "A.MSG", "x");
  write_file(dir / "TOOLONGNAME.MSG", "x");
  // The line is the one at fault, not the one where the fault comes to light: an archive without
  // members is noticed later but reported at its own "archive" line. Names are compared without
  // regard to case, so a.msg repeats A.MSG.
  const description_row rows[] = {
      {"", 0, "names no disk"},
      {"disk 2\n", 1, "expected \"disk 1\""},
      {"disk 1\ndisk 3\n", 2, "expected \"disk 2\""},
      {"archive A.ZIP\n", 1, "must follow a \"disk\""},
      {"disk 1\nA.MSG\n", 2, "must follow an \"archive\""},
      {"disk 1\narchive A.ZIP\nB.MSG\n", 3, "in none of the folders searched"},
      {"disk 1\narchive A.ZIP\nTOOLONGNAME.MSG\n", 3, "no DOS file name"},
      {"disk 1\narchive A.ZIP\nA.MSG as ..\\A.MSG\n", 3, "no DOS file name"},
      {"disk 1\narchive A.ZIP\nA.MSG as C:A.MSG\n", 3, "no DOS file name"},
      {"disk 1\narchive A.ZIP\nA.MSG as \xC3\xA9T\xC3\xA9.MSG\n", 3, "no DOS file name"},  // DOS refuses codes from 0x80 up
      {"disk 1\narchive A.ZIP\nA.MSG\nA.MSG as a.msg\n", 4, "in this archive already"},
      {"disk 1\narchive A.ZIP\nA.MSG as\n", 3, "\"as\" a name"},
      {"disk 1\narchive SUB\\A.ZIP\n", 2, "a DOS file name"},
      // the installer copies only *.ZIP; these would also be written over by the disk's own files
      {"disk 1\narchive PKUNZIP.EXE\nA.MSG\n", 2, "only the archives named *.ZIP"},
      {"disk 1\narchive A.ZIP\nA.MSG\ndisk 2\narchive disk2.did\nA.MSG\n", 5, "only the archives named *.ZIP"},
      {"disk 1\narchive A.ZIP\ndisk 2\narchive B.ZIP\nA.MSG\n", 2, "A.ZIP has no members"},
      {"language ENGLISH ANSI\n", 1, "one word"},
      {"disk 1\narchive A.ZIP\ngenerate 0\n", 3, "count of 1 to"},
      {"disk 1\narchive A.ZIP\ngenerate many\n", 3, "count of 1 to"},
      {"disk 1\narchive A.ZIP\ngenerate 2\ngenerate 1\n", 4, "G0000001.DAT\" is in this archive already"},
  };
  // The release and the error are new for each row, so nothing from the row before can satisfy a
  // check. An ASSERT that fails leaves only this row's call.
  for_each_row(rows, [&](const description_row& row) {
    release_description release;
    description_error error;
    ASSERT_FALSE(read_release_description(row.input, {dir.path().string()}, false, release, error));
    EXPECT_EQ(error.line, row.line);
    EXPECT_NE(error.message.find(row.message_part), std::string::npos) << error.message;
  });
}

// Beyond 65,534 members an archive's end record cannot count them (0xFFFF
// defers to the 64-bit records, which the installer does not read).
TEST(ReleaseDescription, AnArchiveHoldsAtMost65534Members) {
  temp_dir dir;
  write_file(dir / "A.MSG", "x");
  std::string files;
  // 5534 files and 60000 generated members make 65534. One file under many names is enough,
  // because the limit counts members and not different sources.
  for (int file = 1; file <= 5534; ++file) files += "A.MSG as F" + std::to_string(file) + ".DAT\n";
  const std::string most = "disk 1\narchive A.ZIP\ngenerate 60000\n" + files;
  release_description release;
  description_error error;
  ASSERT_TRUE(read_release_description(most, {dir.path().string()}, false, release, error)) << error.message;
  EXPECT_EQ(release.disks[0].archives[0].members.size(), 65534u);
  // one more on line 5538: a file, or the generated members that cross the limit
  const std::string one_more[] = {most + "A.MSG as LAST.DAT\n",
                                  "disk 1\narchive A.ZIP\nA.MSG as LAST.DAT\n" + files + "generate 60000\n"};
  for (const std::string& description : one_more) {
    // Starts from an empty release, as the successful reading above filled this one.
    release = {};
    ASSERT_FALSE(read_release_description(description, {dir.path().string()}, false, release, error));
    EXPECT_EQ(error.line, 5538);
    EXPECT_NE(error.message.find("A.ZIP cannot hold more than 65534 members"), std::string::npos) << error.message;
  }
}

TEST(ReleaseDescription, UnsafeNamesAreTakenAsWrittenWhenAskedFor) {
  temp_dir dir;
  write_file(dir / "A.MSG", "x");
  release_description release;
  description_error error;
  // The argument true lets through names that are no plain DOS file names; with false, a name like
  // ..\A.MSG is refused in the error rows above.
  ASSERT_TRUE(read_release_description("disk 1\narchive A.ZIP\nA.MSG as ..\\EVIL.MSG\nA.MSG as SUB/B.MSG\n",
                                       {dir.path().string()}, true, release, error))
      << error.message;
  const std::vector<release_member>& members = release.disks[0].archives[0].members;
  ASSERT_EQ(members.size(), 2u);
  // Neither the backslash nor the slash is converted, and no folder part is cut off.
  EXPECT_EQ(members[0].name, "..\\EVIL.MSG");
  EXPECT_EQ(members[1].name, "SUB/B.MSG");
}

}  // namespace
