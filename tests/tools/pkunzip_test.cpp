// pkunzip.exe as the installer runs it: one member into the current folder,
// replacing a file of any letter case, with the member's date; its statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>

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
class PkunzipFixture : public ::testing::Test {
 protected:
  // The destination "c" and the sources "src" are kept apart, so a test can compare what came out
  // with what went in. QELVO.MSG is a short text, QELVO.DOC 40,000 equal bytes for the cases that
  // need size.
  void SetUp() override {
    fs::create_directories(dir / "c");
    write_file(dir / "src/QELVO.MSG", "LANGUAGE {English/ANSI}\r\nBYE0 {Goodbye!}\r\n");
    write_file(dir / "src/QELVO.DOC", std::string(40000, 'd'));
    // Dated 100 days back: an extracted file that merely kept the moment of its writing would be
    // 8,640,000 seconds off, far beyond the 2 seconds the date test allows.
    fs::last_write_time(dir / "src/QELVO.MSG", fs::file_time_type::clock::now() - std::chrono::hours(24 * 100));
  }

  // Each pair is a file in "src" and the name it is stored under, so one source can serve as
  // several members and a name can be one no source has. The archive lands in "c" and therefore
  // counts in destination_names(). The helper returns void because ASSERT_TRUE needs it; a failed
  // assertion leaves this helper, not the calling test.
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
    // The finished archive is rewritten in place, so both kinds come from the same writer and
    // differ by this step alone.
    if (data_descriptors) {
      ASSERT_TRUE(rewrite_with_data_descriptors((dir / "c" / name).string(), error)) << error;
    }
  }

  // Runs pkunzip.exe in the destination; its status, and everything it printed.
  // limits: shell commands run before it, a "ulimit" say.
  int run(const std::string& arguments, std::string* printed = nullptr, const std::string& limits = "true") {
    // The limits run in the same shell as the program, so a "ulimit" holds for it. The redirection
    // belongs to the last command alone, and its file lies beside "c", where destination_names()
    // does not see it. DOS_DRIVE_C is taken out of the environment so that C: is the current
    // folder. The arguments reach the shell as they are: a backslash or a byte the shell might
    // alter must be quoted by the caller.
    std::string command = "cd '" + (dir / "c").string() + "' && " + limits + " && env -u DOS_DRIVE_C " +
                          PKUNZIP_PATH + " " + arguments + " >'" + (dir / "printed").string() + "' 2>&1";
    int status = std::system(command.c_str());
    if (printed != nullptr) *printed = read_file(dir / "printed");
    // A shell ended by a signal has no exit status; -1 stands for that and equals none of the
    // statuses 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Files and folders alike, the archive included, without regard to the order in which the
  // directory gives them. Comparing the whole set is how the tests notice a leftover work file or
  // a second file in another letter case, without knowing the name it would have.
  std::set<std::string> destination_names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "c")) names.insert(entry.path().filename().string());
    return names;
  }

  // Everything a test touches lies below it: "src", "c" and the captured output "printed". The
  // framework builds a new fixture object for each test, so the rows of one test share this
  // folder, but two tests do not share the object.
  temp_dir dir;
};

TEST_F(PkunzipFixture, ReplacesAFileOfAnyCaseQuietlyWithTheMembersDate) {
  make_archive("QELVO1.ZIP", {{"QELVO.MSG", "QELVO.MSG"}, {"QELVO.DOC", "QELVO.DOC"}});
  write_file(dir / "c/qelvo.msg", "the old text");
  // Starts as something other than the expected empty text, so that the comparison below can pass
  // only on what run() read.
  std::string printed = "?";
  ASSERT_EQ(run("-# -o QELVO1.ZIP QELVO.MSG", &printed), pkunzip_ok);
  EXPECT_EQ(printed, "");
  // one file of that name, as DOS names a new file
  EXPECT_EQ(destination_names(), (std::set<std::string>{"QELVO1.ZIP", "QELVO.MSG"}));
  EXPECT_EQ(read_file(dir / "c/QELVO.MSG"), read_file(dir / "src/QELVO.MSG"));
  // DOS keeps times in steps of two seconds, so the member's date can differ a little from its
  // source's. The cast drops fractions toward zero before the comparison, and the sign does not
  // matter.
  auto difference = fs::last_write_time(dir / "c/QELVO.MSG") - fs::last_write_time(dir / "src/QELVO.MSG");
  EXPECT_LE(std::chrono::abs(std::chrono::duration_cast<std::chrono::seconds>(difference)).count(), 2);

  // a member asked for in another letter case, larger than one copy piece
  ASSERT_EQ(run("-# -o qelvo1.zip qelvo.doc"), pkunzip_ok);
  EXPECT_EQ(read_file(dir / "c/QELVO.DOC"), std::string(40000, 'd'));
}

TEST_F(PkunzipFixture, ArchivesWithDataDescriptorsExtract) {
  // The member asked for stands second: it has to be found behind another one whose sizes follow
  // its data instead of standing in its local header.
  make_archive("STREAM.ZIP", {{"QELVO.DOC", "QELVO.DOC"}, {"QELVO.MSG", "QELVO.MSG"}}, true);
  ASSERT_EQ(run("-# -o STREAM.ZIP QELVO.MSG"), pkunzip_ok);
  EXPECT_EQ(read_file(dir / "c/QELVO.MSG"), read_file(dir / "src/QELVO.MSG"));
}

// The central directory is read where the archive's last 64 KB, read on
// opening, hold it, and read apart when it starts before them.
TEST_F(PkunzipFixture, ACentralDirectoryLongerThanTheTailIsReadWhole) {
  std::vector<std::pair<std::string, std::string>> members;
  // An entry has 46 fixed bytes and here a name of 6 ("M0.DAT") to 9 ("M1999.DAT") characters. The
  // 2,000 of them take at least 108,890 bytes, well over the 65,536 of the tail.
  for (int i = 0; i < 2000; ++i) members.emplace_back("QELVO.MSG", "M" + std::to_string(i) + ".DAT");
  make_archive("MANY.ZIP", members);  // its directory alone, 54 bytes an entry, is longer than 64 KB
  // The first and the last member given to the writer: a directory read only from the tail would
  // lack one end of the list, and one joined wrongly could lose either.
  for (const char* member : {"M0.DAT", "M1999.DAT"}) {
    SCOPED_TRACE(member);
    ASSERT_EQ(run(std::string("-# -o MANY.ZIP ") + member), pkunzip_ok);
    EXPECT_EQ(read_file(dir / "c" / member), read_file(dir / "src/QELVO.MSG"));
  }
}

TEST_F(PkunzipFixture, WithoutOverwriteAnExistingFileStays) {
  make_archive("QELVO1.ZIP", {{"QELVO.MSG", "QELVO.MSG"}});
  write_file(dir / "c/QELVO.MSG", "kept");
  // Without -o the existing file counts as one that cannot be created. The status alone would not
  // show that it was left alone, hence the look at its content.
  EXPECT_EQ(run("-# QELVO1.ZIP QELVO.MSG"), pkunzip_cannot_create);
  EXPECT_EQ(read_file(dir / "c/QELVO.MSG"), "kept");
}

TEST_F(PkunzipFixture, DamagedDataLeavesTheOldFileAndNoWorkFile) {
  write_file(dir / "src/PLAIN.TXT", std::string(3000, 'x'));
  make_archive("BAD.ZIP", {{"PLAIN.TXT", "PLAIN.TXT"}});
  std::string bytes = read_file(dir / "c/BAD.ZIP");
  // Little-endian, as ZIP stores its numbers. The casts matter where char is signed: a byte from
  // 0x80 up would otherwise become negative and spoil the sum with its sign bits. The lambda reads
  // bytes by reference, so it sees later changes too.
  auto u16 = [&](std::size_t at) { return static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8); };
  // The local header is 30 fixed bytes, with the length of the name at 26 and of the extra field
  // at 28. With the 9 letters of PLAIN.TXT and an empty extra field the data would start at 39.
  std::size_t data = 30 + u16(26) + u16(28);  // after the first local header, its name and extra field
  // Four bits of the third data byte are turned over and the headers stay as they were, so the
  // archive opens and the member is found; the fault shows only while the data is unpacked or
  // checked.
  bytes[data + 2] = static_cast<char>(bytes[data + 2] ^ 0x55);
  write_file(dir / "c/BAD.ZIP", bytes);
  write_file(dir / "c/PLAIN.TXT", "the old file");
  // By the time the damage is noticed a part of the output may already be written. The old text
  // and the exact set of names show that this part went to a work file, which was removed, and not
  // into PLAIN.TXT.
  EXPECT_EQ(run("-# -o BAD.ZIP PLAIN.TXT"), pkunzip_damaged_member);
  EXPECT_EQ(read_file(dir / "c/PLAIN.TXT"), "the old file");
  EXPECT_EQ(destination_names(), (std::set<std::string>{"BAD.ZIP", "PLAIN.TXT"}));
}

struct status_row {
  std::string input;  // the command line
  int status;
  std::string told;   // a part of the message
};

TEST_F(PkunzipFixture, FailuresHaveTheirStatusAndWriteNothing) {
  // The odd names are really in the archive, so their refusal cannot be mistaken for a member that
  // is not there. In "\x80X.TXT" the escape ends before the X, which is no hexadecimal digit.
  make_archive("QELVO1.ZIP", {{"QELVO.MSG", "QELVO.MSG"},
                              {"QELVO.DOC", "SUB/QELVO.DOC"},
                              {"QELVO.DOC", "..\\UP.DOC"},
                              {"QELVO.DOC", "\x80X.TXT"},
                              {"QELVO.DOC", "NAME."}});
  write_file(dir / "c/TEXT.ZIP", "this is no archive, whatever its name says");
  fs::create_directory(dir / "c/FOLDER.ZIP");
  // C:QELVO.MSG and CON are not members, yet they are expected to give pkunzip_unsafe_name and not
  // pkunzip_no_such_member: the verdict on the name comes first. The single quotes inside two
  // inputs are for the shell, which would otherwise take the backslash of ..\UP.DOC as its own
  // escape.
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
  // One archive serves all the rows, since none may change the folder: the same three names are
  // expected after each, and a file written by one row would also fail the rows after it.
  for_each_row(rows, [&](const status_row& row) {
    std::string printed;
    EXPECT_EQ(run(row.input, &printed), row.status);
    EXPECT_NE(printed.find(row.told), std::string::npos) << printed;
    EXPECT_EQ(destination_names(), (std::set<std::string>{"QELVO1.ZIP", "TEXT.ZIP", "FOLDER.ZIP"}));
  });
  // "..\UP.DOC", followed from "c", would land here, one level up, where destination_names() does
  // not look.
  EXPECT_FALSE(fs::exists(dir / "UP.DOC"));
}

// On a file system that tells letter cases apart, three files can stand under what DOS takes for
// one name. After a success one is left, with the member's bytes; the next test covers the case
// where a twin cannot be removed.
TEST_F(PkunzipFixture, TwinsInOtherLetterCasesGoOnlyOnceTheNewFileIsInPlace) {
  make_archive("QELVO1.ZIP", {{"QELVO.MSG", "QELVO.MSG"}});
  write_file(dir / "c/QELVO.MSG", "the operator's file");
  write_file(dir / "c/qelvo.msg", "its twin in lower case");
  write_file(dir / "c/Qelvo.Msg", "and one more");
  ASSERT_EQ(run("-# -o QELVO1.ZIP QELVO.MSG"), pkunzip_ok);
  EXPECT_EQ(destination_names(), (std::set<std::string>{"QELVO1.ZIP", "QELVO.MSG"}));
  EXPECT_EQ(read_file(dir / "c/QELVO.MSG"), read_file(dir / "src/QELVO.MSG"));
}

TEST_F(PkunzipFixture, AFileThatCannotBeReplacedStaysAsItWasAndNoWorkFileIsLeft) {
  struct row {
    std::string input;                  // what stands in the way
    std::vector<std::string> files;     // of the operator, in the destination
    std::vector<std::string> read_only;
    std::string folder;                 // a folder of the member's name
  };
  // The obstacle is once the file of the exact name and once a twin, as a read-only file and as a
  // folder. In the twin rows QELVO.MSG itself could be replaced, so replacing it before looking at
  // the twins would show up as a changed file.
  const row rows[] = {
      {"a read-only file", {"QELVO.MSG"}, {"QELVO.MSG"}, ""},
      {"a read-only twin in another letter case", {"QELVO.MSG", "qelvo.msg"}, {"qelvo.msg"}, ""},
      {"a folder", {}, {}, "QELVO.MSG"},
      {"a folder as the twin", {"QELVO.MSG"}, {}, "qelvo.msg"},
  };
  make_archive("QELVO1.ZIP", {{"QELVO.MSG", "QELVO.MSG"}});
  for_each_row(rows, [&](const row& r) {
    // The names expected afterwards are gathered while the row is set up, so they are what stood
    // there before the run: nothing more and nothing less may be found.
    std::set<std::string> names = {"QELVO1.ZIP"};
    for (const std::string& name : r.files) {
      write_file(dir / "c" / name, "the operator's " + name);
      names.insert(name);
    }
    // Renaming a file over another asks for write permission on the folder, not on the file
    // replaced. A plain rename would therefore succeed here, and the refusal expected below
    // depends on the file's own mode being looked at.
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
    // The folder goes back to holding the archive alone, as the next row assumes. Write permission
    // returns first, then files and the empty folder are removed alike.
    for (const std::string& name : r.read_only) fs::permissions(dir / "c" / name, fs::perms::owner_write, fs::perm_options::add);
    for (const std::string& name : names) {
      if (name != "QELVO1.ZIP") fs::remove(dir / "c" / name);
    }
  });
}

TEST_F(PkunzipFixture, FilesUnderWorkFileNamesStayAsTheyAre) {
  make_archive("QELVO1.ZIP", {{"QELVO.MSG", "QELVO.MSG"}});
  // With PKUNZ000.$$$ taken, the program has to find another name for its work file. The checks
  // below show that it neither overwrote the two files nor removed them with its own.
  const std::string kept[] = {"PKUNZIP.$$$", "PKUNZ000.$$$"};  // the old fixed work name, the first of the new ones
  for (const std::string& name : kept) write_file(dir / "c" / name, "the operator's " + name);
  ASSERT_EQ(run("-# -o QELVO1.ZIP QELVO.MSG"), pkunzip_ok);
  EXPECT_EQ(destination_names(), (std::set<std::string>{"QELVO1.ZIP", "QELVO.MSG", "PKUNZIP.$$$", "PKUNZ000.$$$"}));
  EXPECT_EQ(read_file(dir / "c/QELVO.MSG"), read_file(dir / "src/QELVO.MSG"));
  for (const std::string& name : kept) EXPECT_EQ(read_file(dir / "c" / name), "the operator's " + name);
}

// A write past the limit raises SIGXFSZ, which by default ends the process. An ordinary exit
// status is expected here, so the program has to outlive the signal and treat the failed write as
// a full disk. The limit holds for each file by itself, which leaves room for the message in
// "printed".
TEST_F(PkunzipFixture, TheFileSizeLimitIsAFullDiskAndLeavesNoWorkFile) {
  make_archive("QELVO1.ZIP", {{"QELVO.DOC", "QELVO.DOC"}});
  write_file(dir / "c/QELVO.DOC", "the old documentation");
  std::string printed;
  // 20 blocks of 512 or 1,024 bytes, as the shell counts them: less than the member's 40,000 bytes
  EXPECT_EQ(run("-# -o QELVO1.ZIP QELVO.DOC", &printed, "ulimit -f 20"), pkunzip_write_failed);
  EXPECT_NE(printed.find("pkunzip: QELVO.DOC: cannot be written whole: insufficient disk space (DOS error 39)"), std::string::npos) << printed;
  EXPECT_EQ(read_file(dir / "c/QELVO.DOC"), "the old documentation");
  EXPECT_EQ(destination_names(), (std::set<std::string>{"QELVO1.ZIP", "QELVO.DOC"}));
}

TEST_F(PkunzipFixture, TheLocalHeaderMustNameTheMemberLetterCaseAside) {
  struct row {
    std::string input;
    std::vector<zip_member> members;
    int status;
    installer_testing::zip_options options;
  };
  const std::string definition = "Module Name: QELVO Account Actions\r\n";
  const std::string messages = "LANGUAGE {English/ANSI}\r\n";
  // The closing 0 leads the entry of QELVO.MDF to the first member's header, the one that names
  // QELVO.MSG. Extracting by the entry's offset alone would then put the messages into QELVO.MDF
  // without a complaint.
  const std::vector<zip_member> misdirected = {{"QELVO.MSG", messages}, {"QELVO.MDF", definition, "", 0}};
  const std::vector<zip_member> sound = {{"QELVO.MSG", messages}, {"QELVO.MDF", definition}};
  // The third value of a member is the name its local header carries when it differs from the
  // entry's. The lower-case row keeps the check from being too strict, and the sound ZIP64 row
  // shows that the failure above it comes from the header, not from the 64-bit records.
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
    // Neither the member's text nor that of its neighbour, so the content afterwards tells a
    // replaced file from one that stayed. It is written again for each row because a successful
    // row replaces it.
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

TEST_F(PkunzipFixture, ANamedPipeAsTheArchiveIsRefusedAtOnce) {
  // The owner may read the pipe, so the refusal has to come from what it is and not from its
  // permissions.
  ASSERT_EQ(mkfifo((dir / "c/PIPE.ZIP").c_str(), 0644), 0);
  std::string printed;
  // opened as a file, it would wait for a writer
  EXPECT_EQ(run("-# -o PIPE.ZIP QELVO.MSG", &printed), pkunzip_bad_archive);
  EXPECT_NE(printed.find("pkunzip: PIPE.ZIP: not a file"), std::string::npos) << printed;
  EXPECT_EQ(destination_names(), (std::set<std::string>{"PIPE.ZIP"}));
}

// ---- Archives crafted byte by byte -----------------------------------------------------

// Text of about 150 KB that deflates to more than one piece of input and
// unpacks to several of output.
std::string long_text() {
  // A generator with a fixed seed, so each run gets the same text. Its 32-bit arithmetic wraps by
  // design: the first step gives 7 * 1103515245 + 12345 modulo 2^32 = 3429651764, whose upper
  // half, 52332, leaves 20 when divided by 26, the letter 'u'. Letters come from the upper bits
  // because the low ones of such a generator repeat after a short while. The last step may add
  // three bytes, so the text has 150,000 to 150,002.
  std::string text;
  uint32_t seed = 7;
  while (text.size() < 150000) {
    seed = seed * 1103515245u + 12345u;
    text += static_cast<char>('a' + (seed >> 16) % 26);
    if ((seed >> 8) % 7 == 0) text += (seed >> 4) % 5 == 0 ? "\r\n" : " ";
  }
  return text;
}

// Raw deflate data, as a ZIP member carries it.
std::string deflated(const std::string& plain) {
  // The checks are EXPECT and not ASSERT, since the latter returns without a value and this
  // function has one to give. Empty input still gives a few bytes of deflate data, which is why an
  // empty member "without data" is a row of its own.
  z_stream stream{};
  // The negative window size makes zlib leave out its own header and checksum, which a ZIP member
  // does not have.
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound needs the initialised stream, whose settings it takes into account. With that
  // much room a single deflate call with Z_FINISH reaches the end, so no loop is needed.
  std::string packed(deflateBound(&stream, plain.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

uint32_t crc_of(const std::string& bytes) {
  return static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Lowest byte first, over bytes that are already there: the string does not grow, and at() throws
// for a position past its end. A value too large for the width loses its upper bytes. Writing
// 0x0304 in two bytes gives 04 03.
void put_field(std::string& bytes, size_t at, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.at(at + static_cast<size_t>(i)) = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The counterpart of put_field: it starts from the highest byte, the last one, and shifts the
// others in below it. The bytes 18 00 (hexadecimal) read as 24. The cast keeps a byte from 0x80 up
// from being taken as negative.
uint64_t field_at(const std::string& bytes, size_t at, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes.at(at + static_cast<size_t>(i)));
  return value;
}

// What the headers of an archive's one member say of it, where a row says
// other than the test writer (stored, its own CRC and size).
struct member_fields {
  // The rows fill these fields by position, as {8, 0, crc, size} for deflated data, so their order
  // must stay. Method 0 is stored, 8 deflated.
  uint16_t method = 0;
  uint16_t flags = 0;                  // beside bit 3, which the writer's options set
  uint32_t crc = 0;
  uint32_t size = 0;                   // unpacked
  // Wider than the 32-bit field it ends up in, so that -1 cannot be confused with a size a row
  // might ask for, 0 included.
  int64_t compressed_size = -1;        // -1: the bytes the writer stored
};

// The archive of one member A.TXT whose stored bytes are packed, with the
// member's local header, data descriptor and central entry then rewritten to
// say what fields say.
std::string one_member_archive(const std::string& packed, const member_fields& fields,
                               const installer_testing::zip_options& options = {}) {
  // To the test writer the packed bytes are plain content, stored under their own CRC and size.
  // That is why those fields must be rewritten even for a well-formed deflated member.
  std::string bytes = installer_testing::zip_bytes({{"A.TXT", packed}}, options);
  // Searched from the end, because the packed data before the directory might hold the same four
  // bytes by chance. With one member there is one entry to find.
  const size_t central = bytes.rfind("PK\x01\x02");
  const uint32_t compressed = fields.compressed_size < 0 ? static_cast<uint32_t>(packed.size()) : static_cast<uint32_t>(fields.compressed_size);
  // The flags are written as a whole, so bit 3, which says that a data descriptor follows, has to
  // be put back in.
  const uint16_t flags = static_cast<uint16_t>(fields.flags | (options.data_descriptors ? 0x0008 : 0));
  // The only member's local header starts at 0, so its fields are at their offsets in the header.
  // The central entry holds the same ones two bytes further on, after a version field of its own.
  put_field(bytes, 6, flags, 2);
  put_field(bytes, 8, fields.method, 2);
  put_field(bytes, central + 8, flags, 2);
  put_field(bytes, central + 10, fields.method, 2);
  // This also fits the writer's ZIP64 archives, whose extra field holds just the header's offset:
  // the CRC and the two sizes are still read from these 32-bit fields.
  put_field(bytes, central + 16, fields.crc, 4);
  put_field(bytes, central + 20, compressed, 4);
  put_field(bytes, central + 24, fields.size, 4);
  const size_t descriptor = 30 + 5 + packed.size();  // after the local header, its name and the data
  // With a data descriptor the values belong behind the data, after its four-byte signature, and
  // the local header's own stay as the writer left them. Otherwise they stand in the local header,
  // and all places then agree with the central entry.
  if (options.data_descriptors) {
    put_field(bytes, descriptor + 4, fields.crc, 4);
    put_field(bytes, descriptor + 8, compressed, 4);
    put_field(bytes, descriptor + 12, fields.size, 4);
  } else {
    put_field(bytes, 14, fields.crc, 4);
    put_field(bytes, 18, compressed, 4);
    put_field(bytes, 22, fields.size, 4);
  }
  return bytes;
}

std::string stored_archive(const std::string& plain, const installer_testing::zip_options& options = {}) {
  return installer_testing::zip_bytes({{"A.TXT", plain}}, options);
}

std::string deflated_archive(const std::string& plain, const installer_testing::zip_options& options = {}) {
  // The CRC and the size are those of the unpacked text; the compressed size is left at -1 and so
  // becomes the length of the deflate data.
  return one_member_archive(deflated(plain), {8, 0, crc_of(plain), static_cast<uint32_t>(plain.size())}, options);
}

// The local time of a file, as DOS packs it.
time_t local_moment(int year, int month, int day, int hour) {
  // A DOS date has no time zone, so the moment is worked out in the zone of the tests, which the
  // program inherits with their environment. tm counts years from 1900 and months from 0, and -1
  // lets mktime decide about daylight saving time for that day.
  struct tm local = {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_isdst = -1;
  return mktime(&local);
}

TEST_F(PkunzipFixture, CraftedArchivesHaveTheirStatusAndLeaveTheFileAsItWas) {
  struct row {
    std::string input;
    std::string archive;
    int status;
    std::string told;      // a part of the message; on success, the member's bytes
  };
  const std::string text = long_text();
  const auto size = static_cast<uint32_t>(text.size());
  const std::string packed = deflated(text);
  const std::string archive = deflated_archive(text);
  const std::string two_members = installer_testing::zip_bytes({{"A.TXT", "first"}, {"B.TXT", "second"}});
  std::string counts_one_more = two_members;
  // The end record is the last 22 bytes, as the writer adds no comment. Both counts say 3 where
  // two entries exist, so a reader that trusts them runs into the end record while looking for the
  // third.
  put_field(counts_one_more, counts_one_more.size() - 22 + 8, 3, 2);   // the end record's two counts
  put_field(counts_one_more, counts_one_more.size() - 22 + 10, 3, 2);
  std::string bad_extra = installer_testing::zip_bytes({{"A.TXT", text}}, {.zip64 = true});
  // 46 fixed bytes, 5 of the name A.TXT and 2 of the field's id lead to its length. That is 8, for
  // one offset; 9 makes the field reach one byte past the 12 of the extra data.
  put_field(bad_extra, bad_extra.rfind("PK\x01\x02") + 46 + 5 + 2, 9, 2);  // the ZIP64 field's length
  // A damaged row spoils one value and leaves the others right, so that its message can have one
  // cause. The sizes miss by one byte in either direction, to catch a limit that is off by one.
  // The 600 bytes of 0xFF fail at once: the first bits announce a block of type 3, which deflate
  // does not define. The rows that succeed show that the helpers build archives the program
  // accepts.
  const row rows[] = {
      {"stored", stored_archive(text), pkunzip_ok, text},
      {"deflated", archive, pkunzip_ok, text},
      {"stored, sizes in a data descriptor", stored_archive(text, {.data_descriptors = true}), pkunzip_ok, text},
      {"deflated, sizes in a data descriptor", deflated_archive(text, {.data_descriptors = true}), pkunzip_ok, text},
      {"ZIP64 records, stored", stored_archive(text, {.zip64 = true}), pkunzip_ok, text},
      {"ZIP64 records, deflated", deflated_archive(text, {.zip64 = true}), pkunzip_ok, text},
      {"an empty member, stored", stored_archive(""), pkunzip_ok, ""},
      {"an empty member, deflated", deflated_archive(""), pkunzip_ok, ""},
      {"an empty member, deflated without data", one_member_archive("", {8, 0, 0, 0}), pkunzip_ok, ""},
      // the archive
      {"an archive of no members", installer_testing::zip_bytes({}), pkunzip_no_such_member,
       "pkunzip: A.TXT is not in ARC.ZIP"},
      {"the file ends inside the central directory", archive.substr(0, archive.rfind("PK\x01\x02") + 30),
       pkunzip_bad_archive, "pkunzip: ARC.ZIP: not a ZIP archive"},
      {"the end record counts an entry the directory lacks", counts_one_more, pkunzip_bad_archive,
       "pkunzip: ARC.ZIP: its central directory is damaged"},
      {"an extra field runs past the entry's", bad_extra, pkunzip_bad_archive,
       "pkunzip: ARC.ZIP: its central directory is damaged"},
      // the member's data
      {"a wrong CRC, deflated", one_member_archive(packed, {8, 0, crc_of(text) ^ 1, size}), pkunzip_damaged_member,
       "pkunzip: A.TXT: damaged: its CRC does not match"},
      {"a wrong CRC, stored", one_member_archive(text, {0, 0, crc_of(text) ^ 1, size}), pkunzip_damaged_member,
       "pkunzip: A.TXT: damaged: its CRC does not match"},
      {"a method other than stored or deflated", one_member_archive(text, {12, 0, crc_of(text), size}),
       pkunzip_damaged_member, "pkunzip: A.TXT: damaged: packed by method 12, which this program cannot unpack"},
      {"encrypted", one_member_archive(packed, {8, 1, crc_of(text), size}), pkunzip_damaged_member,
       "pkunzip: A.TXT: damaged: encrypted"},
      {"a compressed size that runs past the end of the archive",
       one_member_archive(packed, {8, 0, crc_of(text), size, static_cast<int64_t>(archive.size())}),
       pkunzip_damaged_member, "pkunzip: A.TXT: damaged: its data runs past the end of the archive"},
      {"a compressed size that ends inside the data",
       one_member_archive(packed, {8, 0, crc_of(text), size, static_cast<int64_t>(packed.size() / 2)}),
       pkunzip_damaged_member, "pkunzip: A.TXT: damaged: its compressed data ends early"},
      {"data that unpacks to more than its size", one_member_archive(packed, {8, 0, crc_of(text), size - 1}),
       pkunzip_damaged_member, "pkunzip: A.TXT: damaged: it unpacks to more than"},
      {"data that unpacks to less than its size", one_member_archive(packed, {8, 0, crc_of(text), size + 1}),
       pkunzip_damaged_member, "pkunzip: A.TXT: damaged: it unpacks to " + std::to_string(size) + " bytes"},
      {"a stored member of two sizes", one_member_archive(text, {0, 0, crc_of(text), size + 1}),
       pkunzip_damaged_member, "pkunzip: A.TXT: damaged: stored as"},
      {"no deflate data", one_member_archive(std::string(600, '\xFF'), {8, 0, crc_of(text), size}),
       pkunzip_damaged_member, "pkunzip: A.TXT: damaged: its compressed data is invalid"},
  };
  for_each_row(rows, [&](const row& r) {
    write_file(dir / "c/ARC.ZIP", r.archive);
    // Put back for each row. The successful rows would otherwise leave the member's bytes here,
    // and a later failure could not be told from a file that was replaced.
    write_file(dir / "c/A.TXT", "the old file");
    std::string printed;
    EXPECT_EQ(run("-# -o ARC.ZIP A.TXT", &printed), r.status) << printed;
    EXPECT_EQ(destination_names(), (std::set<std::string>{"ARC.ZIP", "A.TXT"}));
    // compared as a whole: a mismatch would print 150 KB
    if (r.status == pkunzip_ok) {
      EXPECT_TRUE(read_file(dir / "c/A.TXT") == r.told) << "A.TXT is not the member's bytes";
      struct stat written;
      ASSERT_EQ(stat((dir / "c/A.TXT").c_str(), &written), 0);
      // Compared to the second: noon is an even number of seconds, which the DOS format holds
      // exactly, unlike the source date in the first test.
      EXPECT_EQ(written.st_mtime, local_moment(2025, 1, 1, 12));  // the test writer's date and time
    } else {
      EXPECT_NE(printed.find(r.told), std::string::npos) << printed;
      EXPECT_TRUE(read_file(dir / "c/A.TXT") == "the old file") << "A.TXT was replaced";
    }
  });
}

// ---- The listing ------------------------------------------------------------------------

// Where the central entries of an archive of the test writer start, given the
// directory's offset.
std::vector<size_t> central_entries(const std::string& bytes, size_t directory) {
  // An entry's length is 46 plus the name, the extra field and the comment, whose lengths stand at
  // 28, 30 and 32. The walk ends at the first other signature, that of the end record or of the
  // ZIP64 record, so an archive of no members gives an empty list.
  std::vector<size_t> entries;
  for (size_t at = directory; bytes.compare(at, 4, "PK\x01\x02") == 0;
       at += 46 + field_at(bytes, at + 28, 2) + field_at(bytes, at + 30, 2) + field_at(bytes, at + 32, 2)) {
    entries.push_back(at);
  }
  return entries;
}

std::vector<size_t> central_entries(const std::string& bytes) {
  // The end record, again the last 22 bytes, has the directory's offset at 16. with_zip64_sizes
  // passes the offset from the ZIP64 record instead.
  return central_entries(bytes, field_at(bytes, bytes.size() - 22 + 16, 4));
}

// An archive of the test writer with its ZIP64 records, the sizes of each
// member then moved into the entry's ZIP64 field as a writer puts those of 4 GB
// and more, the unpacked size the row's.
std::string with_zip64_sizes(std::string bytes, const std::vector<uint64_t>& sizes) {
  // The tail of such an archive is the ZIP64 record, its locator of 20 bytes and the end record of
  // 22. The locator has the record's offset at 8, and the record has the directory's size at 40
  // and its offset at 48.
  const size_t locator = bytes.size() - 22 - 20;
  const size_t record = field_at(bytes, locator + 8, 8);
  const std::vector<size_t> entries = central_entries(bytes, field_at(bytes, record + 48, 8));
  for (size_t index = entries.size(); index-- > 0;) {  // from the last, so that the earlier stay where they are
    const size_t entry = entries[index];
    const size_t field = entry + 46 + field_at(bytes, entry + 28, 2);  // the ZIP64 field: id, length, offset
    // ZIP64 values stand in a fixed order: size, compressed size, header offset. The two new ones
    // therefore go in front of the offset, right after the id and length. The compressed size is
    // read before its 32-bit field is overwritten further down.
    std::string values(16, '\0');                                     // the size and the compressed size
    put_field(values, 0, sizes.at(index), 8);
    put_field(values, 8, field_at(bytes, entry + 20, 4), 8);
    bytes.insert(field + 4, values);
    // Three values of 8 bytes make 24, and 28 with the id and length; before there was one value,
    // 8 and 12. The 32-bit sizes become 0xFFFFFFFF, which sends a reader to the ZIP64 field.
    put_field(bytes, field + 2, 24, 2);
    put_field(bytes, entry + 30, 28, 2);
    put_field(bytes, entry + 20, 0xFFFFFFFF, 4);
    put_field(bytes, entry + 24, 0xFFFFFFFF, 4);
  }
  // Each entry has grown by 16 bytes, 32 for two members. The directory's start and the local
  // headers lie before the insertions and keep their offsets; the record, the locator and the end
  // record have moved. The directory's size is mended in both records, and bytes.size() already
  // includes the growth.
  const size_t grown = 16 * entries.size();
  put_field(bytes, record + grown + 40, field_at(bytes, record + grown + 40, 8) + grown, 8);  // the directory's size
  put_field(bytes, locator + grown + 8, record + grown, 8);                                   // the record's offset
  put_field(bytes, bytes.size() - 22 + 12, field_at(bytes, bytes.size() - 22 + 12, 4) + grown, 4);
  return bytes;
}

constexpr uint16_t dos_date(int year, int month, int day) {
  // Years since 1980 in the upper 7 bits, then 4 of month and 5 of day: 29 February 2024 is 44 <<
  // 9 | 2 << 5 | 29 = 0x585D. Nothing is checked, so the values have to fit their bits.
  return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}
constexpr uint16_t dos_time(int hour, int minute, int second) {
  // 5 bits of hour, 6 of minute and 5 of seconds in steps of two: 23:59:58 is 23 << 11 | 59 << 5 |
  // 29 = 0xBF7D. An odd second is rounded down.
  return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}

TEST_F(PkunzipFixture, TheListingShowsEveryMemberAsTheCentralDirectoryGivesIt) {
  enum class given { file, folder, nothing };
  struct row {
    std::string input;
    std::string archive;  // ARC.ZIP's bytes
    int status;
    std::string printed;  // standard output and standard error, whole
    given as = given::file;
    std::string arguments = "-l ARC.ZIP";
  };
  // Deflated, stored and empty, not in the order of their names, each of
  // another date; the last one's date and time are no possible ones.
  const std::string documentation(40000, 'd');
  const std::string messages = "LANGUAGE {English/ANSI}\r\n";
  // The writer stores the deflated bytes of QELVO.DOC as if they were its content; the loops below
  // then correct the method, CRC and unpacked size in the local header and in the entry. The
  // compressed size is right already.
  std::string three = installer_testing::zip_bytes({{"QELVO.MSG", messages}, {"QELVO.DOC", deflated(documentation)}, {"EMPTY.TXT", ""}});
  const std::vector<size_t> entries = central_entries(three);
  const size_t doc_local = field_at(three, entries[1] + 42, 4);
  for (const size_t header : {doc_local + 8, entries[1] + 10}) put_field(three, header, 8, 2);
  for (const size_t crc : {doc_local + 14, entries[1] + 16}) put_field(three, crc, crc_of(documentation), 4);
  for (const size_t size : {doc_local + 22, entries[1] + 24}) put_field(three, size, documentation.size(), 4);
  // The dates change in the central entries alone and the local headers keep the writer's, so a
  // listing that took them from there would show 2025-01-01.
  put_field(three, entries[0] + 12, dos_time(23, 59, 58), 2);
  put_field(three, entries[0] + 14, dos_date(2024, 2, 29), 2);
  // All bits set give hour 31 and minute 63, and a date of 0 gives month and day 0 in 1980. The
  // listing is to show these as they are, without turning them into a real date.
  put_field(three, entries[2] + 12, 0xFFFF, 2);
  put_field(three, entries[2] + 14, 0, 2);
  const std::string listed_three =
      "    Length  Date       Time   Name\n"
      "----------  ---------- -----  ----\n"
      "        25  2024-02-29 23:59  QELVO.MSG\n"
      "     40000  2025-01-01 12:00  QELVO.DOC\n"
      "         0  1980-00-00 31:63  EMPTY.TXT\n"
      "----------                    ----\n"
      "     40025                    3 members\n";
  std::string counts_one_more = three;
  put_field(counts_one_more, counts_one_more.size() - 22 + 8, 4, 2);  // the end record's two counts
  put_field(counts_one_more, counts_one_more.size() - 22 + 10, 4, 2);
  // The unpacked sizes are claims in the directory; the members hold one byte each. Their sum,
  // 18446744078709551615, is past what 64 bits hold, so a plain 64-bit total would wrap to
  // 4999999999.
  const std::string big = with_zip64_sizes(
      installer_testing::zip_bytes({{"BIG.DAT", "x"}, {"HUGE.DAT", "y"}}, {.zip64 = true}), {5000000000, UINT64_MAX});
  // The output is compared whole, which fixes the column widths too: ten characters for lengths,
  // or twenty where a number needs them. Control characters appear as \x and two digits, so a real
  // backslash before "x41" is doubled to tell them apart, while the one in ..\UP.DOC stays single.
  // The name with a zero byte is given its length, 14, since a plain literal would end at the
  // zero.
  const row rows[] = {
      {"stored, deflated and empty members, in the archive's order", three, pkunzip_ok, listed_three},
      {"-# shows no progress here either", three, pkunzip_ok, listed_three, given::file, "-# -l ARC.ZIP"},
      {"the archive asked for in another letter case", three, pkunzip_ok, listed_three, given::file, "-l arc.zip"},
      {"sizes in ZIP64 fields, whose total needs more than 64 bits", big, pkunzip_ok,
       "              Length  Date       Time   Name\n"
       "--------------------  ---------- -----  ----\n"
       "          5000000000  2025-01-01 12:00  BIG.DAT\n"
       "18446744073709551615  2025-01-01 12:00  HUGE.DAT\n"
       "--------------------                    ----\n"
       "18446744078709551615                    2 members\n"},
      {"an archive of no members", installer_testing::zip_bytes({}), pkunzip_ok,
       "    Length  Date       Time   Name\n"
       "----------  ---------- -----  ----\n"
       "----------                    ----\n"
       "         0                    0 members\n"},
      {"a name that would clear the screen", installer_testing::zip_bytes({{"\x1B[2J\x1B[HA.TXT", "a"}}), pkunzip_ok,
       "    Length  Date       Time   Name\n"
       "----------  ---------- -----  ----\n"
       "         1  2025-01-01 12:00  \\x1B[2J\\x1B[HA.TXT\n"
       "----------                    ----\n"
       "         1                    1 member\n"},
      {"names that are no plain DOS file names, listed as they are",
       installer_testing::zip_bytes({{"SUB/QELVO.DOC", ""},
                                     {"..\\UP.DOC", ""},
                                     {std::string("NUL\0LINE\r\n.TXT", 14), ""},
                                     {"\\x41.TXT", ""},
                                     {"\x80\xFF.TXT", ""}}),
       pkunzip_ok,
       "    Length  Date       Time   Name\n"
       "----------  ---------- -----  ----\n"
       "         0  2025-01-01 12:00  SUB/QELVO.DOC\n"
       "         0  2025-01-01 12:00  ..\\UP.DOC\n"
       "         0  2025-01-01 12:00  NUL\\x00LINE\\x0D\\x0A.TXT\n"
       "         0  2025-01-01 12:00  \\\\x41.TXT\n"  // the backslash doubled: no escape
       "         0  2025-01-01 12:00  \x80\xFF.TXT\n"
       "----------                    ----\n"
       "         0                    5 members\n"},
      // nothing is listed when the archive cannot be read whole
      {"the end record counts an entry the directory lacks", counts_one_more, pkunzip_bad_archive,
       "pkunzip: ARC.ZIP: its central directory is damaged at entry 4\n"},
      {"the file ends inside the central directory", three.substr(0, entries[2] + 30), pkunzip_bad_archive,
       "pkunzip: ARC.ZIP: not a ZIP archive\n"},
      {"no archive", "this is no archive, whatever its name says", pkunzip_bad_archive,
       "pkunzip: ARC.ZIP: not a ZIP archive\n"},
      {"a folder", "", pkunzip_bad_archive, "pkunzip: ARC.ZIP: a folder, not an archive\n", given::folder},
      {"no file", "", pkunzip_bad_archive, "pkunzip: ARC.ZIP: cannot be opened: No such file or directory\n",
       given::nothing},
      {"a Linux path", "", pkunzip_bad_archive,
       "pkunzip: ../ARC.ZIP: no such archive\n"
       "  ../ARC.ZIP is read as a DOS path: C: is the current folder unless DOS_DRIVE_C names another, and other "
       "drive letters are the folders DOS_DRIVE_<letter> names (with DOS_DRIVE_D=.. it is D:\\ARC.ZIP).\n",
       given::nothing,
       "-l ../ARC.ZIP"},
  };
  for_each_row(rows, [&](const row& r) {
    // ARC.ZIP is a file in one row, a folder in another and absent in others, so the destination
    // is made anew each time instead of being tidied up by kind.
    fs::remove_all(dir / "c");
    fs::create_directory(dir / "c");
    if (r.as == given::file) write_file(dir / "c/ARC.ZIP", r.archive);
    if (r.as == given::folder) fs::create_directory(dir / "c/ARC.ZIP");
    const std::set<std::string> names = r.as == given::nothing ? std::set<std::string>{} : std::set<std::string>{"ARC.ZIP"};
    std::string printed;
    EXPECT_EQ(run(r.arguments, &printed), r.status);
    EXPECT_EQ(printed, r.printed);
    EXPECT_EQ(destination_names(), names);
    if (r.as == given::file) {
      // Listing only reads: the archive's bytes are the same afterwards, and the names above show
      // that nothing was extracted beside it.
      EXPECT_TRUE(read_file(dir / "c/ARC.ZIP") == r.archive) << "the archive was changed";
    }
  });
}

TEST_F(PkunzipFixture, AListingThatCannotBeWrittenIsStatus7) {
  installer_testing::write_zip(dir / "c/ARC.ZIP", {{"A.TXT", "a"}});
  // run() sends both streams to one file, so the command is built here: the listing goes to
  // /dev/full, which refuses each write with "No space left on device", and the message to
  // "printed". So short a listing may wait in a buffer until it is flushed, so the failure has to
  // be noticed there as well.
  const std::string command = "cd '" + (dir / "c").string() + "' && env -u DOS_DRIVE_C " + PKUNZIP_PATH +
                              " -l ARC.ZIP >/dev/full 2>'" + (dir / "printed").string() + "'";
  const int status = std::system(command.c_str());
  // WEXITSTATUS means something only after a normal exit, so the test stops here otherwise.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), pkunzip_write_failed);
  EXPECT_EQ(read_file(dir / "printed"), "pkunzip: ARC.ZIP: the listing cannot be written: No space left on device\n");
}

}  // namespace
