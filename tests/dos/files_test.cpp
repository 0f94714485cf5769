// Streams with DOS's C runtime modes, against real files.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "tests/common/table.h"
#include "tests/dos/dos_fixture.h"

using testing_support::for_each_row;
using testing_support::read_file;
using testing_support::write_file;

namespace {

// Passes files through the DOS stream calls and compares them with the bytes the host holds in the
// folder of C:, so that text and binary modes are checked from both sides. Most tests lay down
// input with write_file, or look at the result with read_file once the stream is closed, since
// written data need not have reached the host before that. Names without a drive fall on C:, which
// the fixture makes current. The failure tests replace entries of dos_calls, and the fixture's
// guard restores them after each test.
class DosFiles : public testing_support::dos_fixture {
 protected:
  // Reads one byte at a time until a negative value, which makes it the yardstick for the block
  // reads below. A failed open is reported and gives an empty string, as EXPECT_NE does not leave
  // the function.
  std::string read_all(const char* path, const char* mode) {
    dos_file_handle file(dos_fopen(path, mode));
    EXPECT_NE(file, nullptr) << path;
    std::string bytes;
    if (!file) return bytes;
    for (int c; (c = dos_fgetc(file.get())) >= 0;) bytes += static_cast<char>(c);
    return bytes;
  }
};

TEST_F(DosFiles, TextModeReadsAsDosDoesAndBinaryReadsEveryByte) {
  struct row {
    std::string input;
    std::string text;
  };
  // Only a CR directly before an LF is dropped: "\r\r\n" gives "\r\n", while a lone CR or one at
  // the very end stays. Ctrl-Z ends the text even as the first byte. The row with a NUL needs its
  // lengths, 10 bytes in and 9 out, because a plain literal would end at the NUL.
  const row rows[] = {
      {"A\r\nB\r\n", "A\nB\n"},
      {"lone\rCR\n", "lone\rCR\n"},
      {"end\x1A" "after", "end"},
      {"\x1A", ""},
      {"CR at end\r", "CR at end\r"},
      {"\r\r\n", "\r\n"},
      {std::string("nul\0byte\r\n", 10), std::string("nul\0byte\n", 9)},
      {"", ""},
  };
  for_each_row(rows, [&](const row& r) {
    write_file(c_drive() / "IN.TXT", r.input);
    EXPECT_EQ(read_all("IN.TXT", "r"), r.text);
    // A mode with neither t nor b is text mode, so both spellings must agree.
    EXPECT_EQ(read_all("IN.TXT", "rt"), r.text);
    EXPECT_EQ(read_all("IN.TXT", "rb"), r.input);
  });
}

TEST_F(DosFiles, TextModeWritesLineEndsAsCrLf) {
  struct row {
    std::string input;
    std::string text_bytes;
  };
  // Each LF gains a CR, even one that has a CR before it: "\r\n" is stored as "\r\r\n", which the
  // reading rule above turns back into "\r\n".
  const row rows[] = {{"L1\nL2\n", "L1\r\nL2\r\n"}, {"no end", "no end"}, {"\r\n", "\r\r\n"}, {"\n\n", "\r\n\r\n"}};
  for_each_row(rows, [&](const row& r) {
    dos_file* text = dos_fopen("T.TXT", "w");
    dos_file* binary = dos_fopen("B.BIN", "wb");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(dos_fputs(r.input.c_str(), text), 0);
    EXPECT_EQ(dos_fwrite(r.input.data(), 1, r.input.size(), binary), r.input.size());
    EXPECT_EQ(dos_fclose(text), 0);
    EXPECT_EQ(dos_fclose(binary), 0);
    EXPECT_EQ(read_file(c_drive() / "T.TXT"), r.text_bytes);
    EXPECT_EQ(read_file(c_drive() / "B.BIN"), r.input);
  });
}

TEST_F(DosFiles, LargeFilesRoundTripThroughTheBuffer) {
  std::string bytes;
  for (int i = 0; i < 20000; ++i) {
    char c = static_cast<char>(i % 251);
    // With these two bytes replaced, no CR LF pair exists but the one placed below, and no Ctrl-Z
    // ends the text early. The period of 251 does not line up with 4096, so data from the wrong
    // block would show.
    bytes += c == '\r' || c == '\x1A' ? 'z' : c;
  }
  bytes[4095] = '\r';  // a CR LF pair across the buffer's edge
  bytes[4096] = '\n';
  write_file(c_drive() / "BIG.BIN", bytes);
  EXPECT_EQ(read_all("BIG.BIN", "rb"), bytes);
  std::string text = read_all("BIG.BIN", "rt");
  // Seven characters: bytes 4090 to 4094, the LF whose CR at 4095 was dropped, then byte 4097. A
  // reader that looked for the LF only inside the same buffer would keep the CR.
  EXPECT_EQ(text.substr(4090, 7), bytes.substr(4090, 5) + "\n" + bytes[4097]);
  dos_file_handle copy(dos_fopen("COPY.BIN", "wb"));
  ASSERT_NE(copy, nullptr);
  // A short write first, so that the remaining 19,900 bytes do not start at a buffer's edge.
  EXPECT_EQ(dos_fwrite(bytes.data(), 1, 100, copy.get()), 100u);
  EXPECT_EQ(dos_fwrite(bytes.data() + 100, 1, bytes.size() - 100, copy.get()), bytes.size() - 100);
  // Closes the stream, so that the host file is complete before it is compared.
  copy.reset();
  EXPECT_EQ(read_file(c_drive() / "COPY.BIN"), bytes);
}

TEST_F(DosFiles, BlockReadsAgreeWithByteReadsInBothModes) {
  std::string bytes;
  // The pattern holds Ctrl-Z at index 26, so text mode yields 26 bytes and binary mode all 10,000.
  for (int i = 0; i < 10000; ++i) bytes += static_cast<char>(i % 256);
  bytes[5000] = '\r';  // a CR LF pair and an end mark for text mode
  bytes[5001] = '\n';
  bytes[9000] = '\x1A';
  write_file(c_drive() / "BLOCKS.BIN", bytes);
  for (const char* mode : {"rb", "rt"}) {
    SCOPED_TRACE(mode);
    const std::string expected = read_all("BLOCKS.BIN", mode);
    dos_file_handle file(dos_fopen("BLOCKS.BIN", mode));
    ASSERT_NE(file, nullptr);
    std::string got(1, static_cast<char>(dos_fgetc(file.get())));
    ASSERT_EQ(dos_ungetc(got[0], file.get()), static_cast<unsigned char>(got[0]));
    got.clear();
    // In binary mode the pieces end at 3000, 6000 and 9000, so the second crosses 4096 and the
    // third 8192.
    char piece[3000];
    // Pieces that straddle the buffer's edges, a pushed-back byte first.
    for (size_t n; (n = dos_fread(piece, 1, sizeof piece, file.get())) > 0;) got.append(piece, n);
    EXPECT_EQ(got, expected);
    // The end must hold: a further read gives nothing again.
    EXPECT_EQ(dos_fread(piece, 1, 1, file.get()), 0u);
    // The seek must also lift the end that text mode met at byte 26. Bytes 4094 to 4097 are 254,
    // 255, 0 and 1, with no line end or Ctrl-Z among them, so both modes give the same four.
    ASSERT_EQ(dos_fseek(file.get(), 4094, SEEK_SET), 0);
    ASSERT_EQ(dos_fread(piece, 2, 2, file.get()), 2u);  // whole items only
    EXPECT_EQ(std::string(piece, 4), bytes.substr(4094, 4));
    // A request larger than the buffer, after a few bytes came through it.
    ASSERT_EQ(dos_fseek(file.get(), 0, SEEK_SET), 0);
    std::string whole(1, static_cast<char>(dos_fgetc(file.get())));
    std::string rest(bytes.size(), '\0');
    // Cut to what was really read: 9,999 bytes in binary mode and 25 in text mode, after the one
    // already taken.
    rest.resize(dos_fread(rest.data(), 1, rest.size(), file.get()));
    EXPECT_EQ(whole + rest, expected);
    // Text mode stops at the first Ctrl-Z, byte 26.
    EXPECT_EQ(dos_ftell(file.get()), std::string(mode) == "rb" ? static_cast<int32_t>(bytes.size()) : 26);
  }
}

TEST_F(DosFiles, AppendModesWriteAtTheEndPastAFinalCtrlZ) {
  write_file(c_drive() / "LOG.TXT", "X\r\n\x1A");
  dos_file* file = dos_fopen("LOG.TXT", "a+t");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(dos_fseek(file, 0, SEEK_SET), 0);
  EXPECT_EQ(dos_fgetc(file), 'X');
  // The position stands at 1 after the read, yet the line goes to the end of the file: append
  // modes ignore the position when they write. It lands at offset 3, where the Ctrl-Z was.
  dos_fputs("Y\n", file);
  EXPECT_EQ(dos_fclose(file), 0);
  EXPECT_EQ(read_file(c_drive() / "LOG.TXT"), "X\r\nY\r\n");
  file = dos_fopen("NEW.LOG", "at");  // created when missing
  ASSERT_NE(file, nullptr);
  dos_fprintf(file, "%s %d\n", "line", 1);
  dos_fclose(file);
  // The lower-case name must find the NEW.LOG made above rather than create a second file.
  file = dos_fopen("new.log", "ab");
  dos_fputs("Z", file);
  dos_fclose(file);
  EXPECT_EQ(read_file(c_drive() / "NEW.LOG"), "line 1\r\nZ");
}

TEST_F(DosFiles, EveryTextAppendModeWritesBeforeAFinalCtrlZ) {
  struct row {
    const char* input;  // the mode
    std::string before;
    std::string after;
  };
  const row rows[] = {
      {"a", "X\r\n\x1A", "X\r\nY\r\n"},
      {"at", "X\r\n\x1A", "X\r\nY\r\n"},
      {"a+", "X\r\n\x1A", "X\r\nY\r\n"},
      {"a+t", "X\r\n\x1A", "X\r\nY\r\n"},
      {"at", "\x1A", "Y\r\n"},
      {"at", "X\r\n", "X\r\nY\r\n"},
      {"at", "A\x1A" "B", "A\x1A" "BY\r\n"},  // only a final mark goes
      {"ab", "X\r\n\x1A", "X\r\n\x1AY\n"},  // binary mode knows no mark
      {"a+b", "X\r\n\x1A", "X\r\n\x1AY\n"},
  };
  for_each_row(rows, [&](const row& r) {
    // Written afresh for each row, because the append changes it.
    write_file(c_drive() / "CATASTRO.TXT", r.before);
    dos_file* file = dos_fopen("CATASTRO.TXT", r.input);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(dos_fputs("Y\n", file), 0);
    EXPECT_EQ(dos_fclose(file), 0);
    EXPECT_EQ(read_file(c_drive() / "CATASTRO.TXT"), r.after);
  });
}

TEST_F(DosFiles, ReadWriteModesSeekAndTellInFileBytes) {
  write_file(c_drive() / "DATA.TXT", "AB\r\nCD\r\n");
  dos_file_handle file(dos_fopen("DATA.TXT", "r+"));
  ASSERT_NE(file, nullptr);
  char line[16];
  ASSERT_NE(dos_fgets(line, sizeof line, file.get()), nullptr);
  EXPECT_STREQ(line, "AB\n");
  EXPECT_EQ(dos_ftell(file.get()), 4);  // the CR LF counts two
  // C's rule for update streams asks for a seek between a read and a write, even one that moves
  // nowhere. The X then replaces the C at offset 4.
  ASSERT_EQ(dos_fseek(file.get(), 0, SEEK_CUR), 0);
  dos_fputc('X', file.get());
  // The file has 8 bytes, so this is offset 7, the LF of the last pair; its CR is not read.
  ASSERT_EQ(dos_fseek(file.get(), -1, SEEK_END), 0);
  EXPECT_EQ(dos_fgetc(file.get()), '\n');
  EXPECT_EQ(dos_fgetc(file.get()), -1);
  EXPECT_TRUE(dos_feof(file.get()));
  // 20 bytes back from the end of 8 lies before the start, so the seek is refused.
  EXPECT_EQ(dos_fseek(file.get(), -20, SEEK_END), -1);
  ASSERT_EQ(dos_fseek(file.get(), 1, SEEK_SET), 0);
  EXPECT_FALSE(dos_feof(file.get()));
  EXPECT_EQ(dos_fgetc(file.get()), 'B');
  EXPECT_EQ(dos_ungetc('Q', file.get()), 'Q');
  // Reading B moved the position to 2, and the pushed-back byte takes it back to 1. The Q exists
  // only in the stream: the file still holds B at the end.
  EXPECT_EQ(dos_ftell(file.get()), 1);
  EXPECT_EQ(dos_fgetc(file.get()), 'Q');
  file.reset();
  EXPECT_EQ(read_file(c_drive() / "DATA.TXT"), "AB\r\nXD\r\n");
}

TEST_F(DosFiles, GetsReadsPiecesAndALastLineWithoutEnd) {
  write_file(c_drive() / "LINES.TXT", "abcdefgh\r\nxy");
  dos_file_handle file(dos_fopen("LINES.TXT", "rt"));
  // Room for four characters and the terminator, so the first line comes as "abcd", "efgh" and a
  // line end alone.
  char piece[5];
  ASSERT_NE(dos_fgets(piece, sizeof piece, file.get()), nullptr);
  EXPECT_STREQ(piece, "abcd");
  ASSERT_NE(dos_fgets(piece, sizeof piece, file.get()), nullptr);
  EXPECT_STREQ(piece, "efgh");
  ASSERT_NE(dos_fgets(piece, sizeof piece, file.get()), nullptr);
  EXPECT_STREQ(piece, "\n");
  ASSERT_NE(dos_fgets(piece, sizeof piece, file.get()), nullptr);
  EXPECT_STREQ(piece, "xy");
  EXPECT_EQ(dos_fgets(piece, sizeof piece, file.get()), nullptr);
}

TEST_F(DosFiles, ScanfReadsARecordAndLeavesTheRest) {
  write_file(c_drive() / "DISK1.DID", "3 1 123456 English/ANSI\r\nnext line\r\n");
  dos_file_handle file(dos_fopen("DISK1.DID", "r"));
  int disks = 0, flags = 0;
  long bytes = 0;
  char language[32];
  // The width 31 leaves room for the terminator in language. The scan stops before the line end,
  // which the next dos_fgets therefore returns by itself.
  ASSERT_EQ(dos_fscanf(file.get(), "%d %d %ld %31s", &disks, &flags, &bytes, language), 4);
  EXPECT_EQ(disks, 3);
  EXPECT_EQ(flags, 1);
  EXPECT_EQ(bytes, 123456);
  EXPECT_STREQ(language, "English/ANSI");
  char rest[32];
  ASSERT_NE(dos_fgets(rest, sizeof rest, file.get()), nullptr);
  EXPECT_STREQ(rest, "\n");
  ASSERT_NE(dos_fgets(rest, sizeof rest, file.get()), nullptr);
  EXPECT_STREQ(rest, "next line\n");
  // At the end of the file, before any conversion, the result is -1 and not 0.
  EXPECT_EQ(dos_fscanf(file.get(), "%d", &disks), -1);
}

TEST_F(DosFiles, CreationUsesUpperCaseAndReplacesANameInAnotherCase) {
  write_file(c_drive() / "old.txt", "old contents");
  dos_file* file = dos_fopen("c:\\Old.Txt", "w");
  ASSERT_NE(file, nullptr);
  dos_fputs("new", file);
  dos_fclose(file);
  file = dos_fopen("c:\\fresh.exe", "wb");
  ASSERT_NE(file, nullptr);
  dos_fclose(file);
  // A file that exists keeps the host's spelling of its name and only its contents are replaced; a
  // new one is created in upper case.
  EXPECT_EQ(host_names(c_drive()), (std::set<std::string>{"old.txt", "FRESH.EXE"}));
  EXPECT_EQ(read_file(c_drive() / "old.txt"), "new");
  // In DOS a file is a program by its extension.
  EXPECT_NE(std::filesystem::status(c_drive() / "FRESH.EXE").permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
}

TEST_F(DosFiles, OpeningFailsWithTheDosError) {
  std::filesystem::create_directories(c_drive() / "DIR");
  struct row {
    std::string input;
    const char* mode;
    int error;
  };
  // A missing folder is told apart from a missing file, and a folder cannot be opened as a file.
  // Mode x goes with w alone, so "rx" and "ax" are refused like the unknown "q". Q: is no drive,
  // as the fixture unsets its variable.
  const row rows[] = {
      {"MISSING.TXT", "r", dos_error_file_not_found}, {"NOPE\\X.TXT", "w", dos_error_path_not_found},
      {"DIR", "r", dos_error_access_denied},          {"DIR\\", "w", dos_error_access_denied},
      {"X.TXT", "q", dos_error_invalid_access},       {"X.TXT", "rw", dos_error_invalid_access},
      {"Q:\\X.TXT", "r", dos_error_invalid_drive},    {"C:\\", "w", dos_error_access_denied},
      {"X.TXT", "rx", dos_error_invalid_access},      {"X.TXT", "ax", dos_error_invalid_access},
  };
  for_each_row(rows, [](const row& r) {
    EXPECT_EQ(dos_fopen(r.input.c_str(), r.mode), nullptr);
    EXPECT_EQ(dos_last_error(), r.error);
  });
}

// DOS's positions end at 2 GB - 1 bytes. The files are sparse: nothing of them
// reaches the disk.
TEST_F(DosFiles, AFileBeyondDosPositionsIsNotOpenedAndOneAtTheLimitNeitherReadsNorGrowsPastIt) {
  const auto host_file = [&](const char* name, std::uintmax_t size) {
    write_file(c_drive() / name, "");
    std::filesystem::resize_file(c_drive() / name, size);
  };
  host_file("OVER.MSG", std::uintmax_t{dos_largest_file} + 1);
  // Modes that keep the contents; the size check after the loop shows that none of them cut the
  // file or added to it.
  for (const char* mode : {"rb", "r", "r+b", "ab", "a+"}) {
    EXPECT_EQ(dos_fopen("OVER.MSG", mode), nullptr) << mode;
    EXPECT_EQ(dos_last_error(), dos_error_access_denied) << mode;
  }
  EXPECT_EQ(std::filesystem::file_size(c_drive() / "OVER.MSG"), std::uintmax_t{dos_largest_file} + 1);
  EXPECT_TRUE(dos_names_oversized_file("over.msg"));
  EXPECT_EQ(dos_open_failure_reason("OVER.MSG", dos_error_access_denied),
            "it is larger than the 2,147,483,647 bytes a DOS file can hold");
  EXPECT_EQ(dos_open_failure_reason("MISSING.MSG", dos_error_file_not_found), "file not found (DOS error 2)");

  host_file("EDGE.BIN", dos_largest_file);
  EXPECT_FALSE(dos_names_oversized_file("EDGE.BIN"));
  dos_file_handle file(dos_fopen("EDGE.BIN", "r+b"));
  ASSERT_NE(file, nullptr);
  // Grown by the host while open: its bytes past the limit are past DOS's end.
  std::filesystem::resize_file(c_drive() / "EDGE.BIN", std::uintmax_t{dos_largest_file} + 10);
  // The last position that can be read. It gives 0, as the sparse file holds zeros, and the next
  // read is the end although the host's file goes on for 10 bytes more.
  ASSERT_EQ(dos_fseek(file.get(), dos_largest_file - 1, SEEK_SET), 0);
  EXPECT_EQ(dos_fgetc(file.get()), 0);
  EXPECT_EQ(dos_fgetc(file.get()), -1);
  const std::string block(8192, 'x');
  // The position is now at the limit itself, so not one byte of the block fits.
  EXPECT_EQ(dos_fwrite(block.data(), 1, block.size(), file.get()), 0u);
  EXPECT_EQ(dos_last_error(), dos_error_disk_full);
  ASSERT_EQ(dos_fseek(file.get(), dos_largest_file - 2, SEEK_SET), 0);
  EXPECT_EQ(dos_fwrite(block.data(), 1, block.size(), file.get()), 2u);  // what fits below the limit
  file.reset();
  std::string last(2, '\0');
  // Read with the host's own calls from near the end, since read_file would load the whole 2 GB
  // into memory.
  std::FILE* host = std::fopen((c_drive() / "EDGE.BIN").c_str(), "rb");
  ASSERT_NE(host, nullptr);
  std::fseek(host, dos_largest_file - 2, SEEK_SET);
  EXPECT_EQ(std::fread(last.data(), 1, 2, host), 2u);
  std::fclose(host);
  EXPECT_EQ(last, "xx");
}

TEST_F(DosFiles, XCreatesANewFileOnly) {
  write_file(c_drive() / "taken.txt", "the operator's");
  // The name differs from the host's in case only, and must still count as taken.
  EXPECT_EQ(dos_fopen("TAKEN.TXT", "wbx"), nullptr);
  EXPECT_EQ(dos_last_error(), dos_error_file_exists);
  EXPECT_EQ(read_file(c_drive() / "taken.txt"), "the operator's");
  dos_file_handle file(dos_fopen("new.txt", "wx"));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(dos_fputs("fresh\n", file.get()), 0);
  // release gives up the handle's ownership, so that the close's result can be checked and the
  // stream is not closed twice.
  EXPECT_EQ(dos_fclose(file.release()), 0);
  EXPECT_EQ(read_file(c_drive() / "NEW.TXT"), "fresh\r\n");
}

TEST_F(DosFiles, ADateSetOnAHandleTakesEffectAtClose) {
  // Years count from 1980 in the bits from 9 up, the month takes bits 5 to 8 and the day the low
  // five: 15 is 1995. In the time below the low five bits count steps of two seconds, so 4 stands
  // for 8.
  const uint16_t date = (15 << 9) | (3 << 5) | 5;  // 5 March 1995
  const uint16_t time = (13 << 11) | (7 << 5) | 4;  // 13:07:08
  dos_file* file = dos_fopen("STAMP.TXT", "w");
  ASSERT_NE(file, nullptr);
  // Set before the write on purpose: the write would otherwise leave the host's current time on
  // the file.
  ASSERT_TRUE(dos_set_file_time(file, date, time));
  dos_fputs("later writes do not undo it\n", file);
  ASSERT_EQ(dos_fclose(file), 0);
  struct stat status;
  ASSERT_EQ(stat((c_drive() / "STAMP.TXT").c_str(), &status), 0);
  struct tm local;
  // DOS times are local times. The tm fields count years from 1900 and months from 0, hence 95 and
  // 2 below.
  localtime_r(&status.st_mtime, &local);
  EXPECT_EQ(local.tm_year, 95);
  EXPECT_EQ(local.tm_mon, 2);
  EXPECT_EQ(local.tm_mday, 5);
  EXPECT_EQ(local.tm_hour, 13);
  EXPECT_EQ(local.tm_sec, 8);
  dos_file_handle again(dos_fopen("STAMP.TXT", "rb"));
  uint16_t got_date = 0, got_time = 0;
  ASSERT_TRUE(dos_get_file_time(again.get(), &got_date, &got_time));
  EXPECT_EQ(got_date, date);
  EXPECT_EQ(got_time, time);
}

// Kept outside the test because the replacement is a lambda without captures and cannot reach the
// row.
int write_errno = 0;  // what the failing pwrite below sets

// A file system may report only at the close that the data did not reach the
// disk (a full network disk, a failed device): the stream fails then.
TEST_F(DosFiles, ACloseTheHostRefusesFailsTheStream) {
  dos_calls.close = [](int fd) {
    // The descriptor is really closed before the error is reported, so the test leaks none.
    dos_real_calls.close(fd);
    errno = ENOSPC;
    return -1;
  };
  dos_file_handle file(dos_fopen("LATE.TXT", "w"));
  ASSERT_NE(file, nullptr);
  EXPECT_GE(dos_fputs("text", file.get()), 0);
  // The write itself succeeded, so the close is the only place where the caller can learn of the
  // loss.
  EXPECT_EQ(dos_fclose(file.release()), -1);
  EXPECT_EQ(dos_last_error(), dos_error_disk_full);
}

TEST_F(DosFiles, AFailedWriteReportsAShortCountAndTheDiskFullError) {
  struct row {
    std::string input;
    int host_errno;
  };
  // The file-size limit (with SIGXFSZ ignored) is a full disk to DOS too.
  const row rows[] = {{"no space", ENOSPC}, {"over quota", EDQUOT}, {"file-size limit", EFBIG}};
  for_each_row(rows, [](const row& r) {
    write_errno = r.host_errno;
    dos_calls.pwrite = [](int, const void*, size_t, off_t) -> ssize_t {
      errno = write_errno;
      return -1;
    };
    dos_file_handle file(dos_fopen("FULL.BIN", "wb"));
    ASSERT_NE(file, nullptr);
    // Larger than the stream's buffer, so that the host's refusal is met in dos_fwrite and not
    // first at the close.
    std::string block(16384, 'x');
    EXPECT_EQ(dos_fwrite(block.data(), 1, block.size(), file.get()), 0u);
    EXPECT_EQ(dos_last_error(), dos_error_disk_full);
    EXPECT_TRUE(dos_ferror(file.get()));
    // The close of a stream whose write failed must report failure as well.
    EXPECT_EQ(dos_fclose(file.release()), -1);
  });
}

}  // namespace
