// 8.3 names and DOS wildcard matching, as pure functions.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "tests/common/table.h"

using testing_support::for_each_row;

// Runs tables of strings through the name functions, with no drive or fixture behind them. Host
// names are turned into their upper-case DOS form or refused; patterns and names are packed into
// buffers of one fixed length and then compared; and a stricter check decides what may serve as a
// plain file name. The last test tries that check on every character code from 1 to 255.
TEST(DosNames, Only83NamesHaveADosForm) {
  struct row {
    std::string input;
    bool valid;
    std::string dos_name;
  };
  // The limits are eight characters before the dot and three after: ABCDEFGH.IJK just fits, while
  // ABCDEFGHI and x.abcd are one too long. A dot needs something on both sides, so .profile and
  // abc. are refused.
  const row rows[] = {
      {"readme.txt", true, "README.TXT"},  {"ABCDEFGH.IJK", true, "ABCDEFGH.IJK"}, {"pkunzip.exe", true, "PKUNZIP.EXE"},
      {"x", true, "X"},                    {"a-b_c~1.$$$", true, "A-B_C~1.$$$"},   {"longfilename.txt", false, ""},
      {"ABCDEFGHI", false, ""},            {"x.abcd", false, ""},                  {".profile", false, ""},
      {"a.b.c", false, ""},                {"abc.", false, ""},                    {"", false, ""},
      {"a b", false, ""},                  {"a*b", false, ""},                     {"tab\tx", false, ""},
      {"\xc3\xa9t\xc3\xa9", false, ""},    {".", false, ""},                       {"..", false, ""},
  };
  for_each_row(rows, [](const row& r) {
    std::string dos_name;
    EXPECT_EQ(dos_name_of(r.input, dos_name), r.valid);
    // For a refused name the output string is left unchecked, so callers should go by the return
    // value.
    if (r.valid) {
      EXPECT_EQ(dos_name, r.dos_name);
    }
  });
}

TEST(DosNames, WildcardsMatchAsTheDosKernelDoes) {
  struct row {
    std::string input;  // pattern
    std::string name;
    bool matches;
  };
  // A star fills the rest of its own part and what follows it there is ignored, so A*B.TXT matches
  // AXYZ.TXT. A question mark also matches the blank after a short name: A?.TXT matches A.TXT. A
  // lone star leaves the extension blank, so README.TXT does not match.
  const row rows[] = {
      {"*.zip", "DISK1.ZIP", true},     {"*.zip", "DISK1.ZI", false},      {"*.zip", "ZIP", false},
      {"*", "README", true},            {"*", "README.TXT", false},        {"*.*", "README", true},
      {"*.*", "README.TXT", true},      {"*.*", ".", true},                {"nmsg*.new", "NMSG0001.NEW", true},
      {"nmsg*.new", "NMSG.NEW", true},  {"nmsg*.new", "NMDF0001.NEW", false}, {"?.TXT", "A.TXT", true},
      {"?.TXT", "AB.TXT", false},       {"A?.TXT", "A.TXT", true},         {"A*B.TXT", "AXYZ.TXT", true},
      {"README.TXT", "README.TXT", true}, {"readme.txt", "README.TXT", true}, {"README.TXT", "README.TX", false},
      {"*.?", "FILE", true},            {"*.?", "FILE.C", true},           {"*.?", "FILE.CC", false},
  };
  for_each_row(rows, [](const row& r) {
    char pattern[packed_dos_name_length], name[packed_dos_name_length];
    // Stops the row if the pattern is refused, as the buffer could not be compared then.
    ASSERT_TRUE(pack_dos_pattern(r.input, pattern));
    pack_dos_name(r.name, name);
    // Several rows share a pattern, so a failure also prints the name.
    EXPECT_EQ(packed_name_matches(name, pattern), r.matches) << r.name;
  });
}

TEST(DosNames, PatternsThatAreNo83PatternsAreRefused) {
  struct row {
    std::string input;
  };
  // A star does not excuse a part that is too long: toolongname has eleven characters before it.
  const row rows[] = {{""}, {"."}, {"toolongname*.txt"}, {"*.long"}, {"a b.*"}, {"a.b.c"}};
  for_each_row(rows, [](const row& r) {
    char pattern[packed_dos_name_length];
    EXPECT_FALSE(pack_dos_pattern(r.input, pattern));
  });
}

// The one rule for a file name of the current folder, for every caller: the
// installer's member check, pkunzip.exe and mkdist, and each name of a path.
TEST(DosNames, APlainFileNameIs83OfDosNameCharactersAndNoDevice) {
  struct row {
    std::string input;
    bool is_file_name;
  };
  // A device name is refused with an extension too, as con.txt shows, but only when it is the
  // whole part before the dot: CONSOLE.TXT passes. COM5 does not count as a device.
  const row rows[] = {
      {"QELVO.MSG", true},      {"qelvo.msg", true},     {"A", true},              {"ABCDEFGH.ABC", true},
      {"PKUNZIP.$$$", true},    {"{X}~1.#&!", true},     {"CONSOLE.TXT", true},    {"COM5", true},
      {"NAME.", false},         {"\x80\xE9.TXT", false}, {"A\xFF", false},         {"A\x7F", false},
      {"", false},              {".MSG", false},         {"ABCDEFGHI.MSG", false}, {"A.ABCD", false},
      {"A.B.C", false},         {".", false},            {"..", false},            {"..\\A.TXT", false},
      {"SUB\\A.TXT", false},    {"SUB/A.TXT", false},    {"C:A.TXT", false},       {"A B.TXT", false},
      {"A\tB", false},          {"A*.TXT", false},       {"A?.TXT", false},        {"A+B.TXT", false},
      {"CON", false},           {"con.txt", false},      {"LPT1.DOC", false},      {"NUL", false},
      {"clock$", false},        {"AUX.", false},
  };
  for_each_row(rows, [](const row& r) { EXPECT_EQ(dos_is_file_name(r.input.c_str()), r.is_file_name); });
  // Kept out of the table because a std::string cannot be built from a null pointer.
  EXPECT_FALSE(dos_is_file_name(nullptr));
}

TEST(DosNames, TheNameCharactersAreLettersDigitsAndSixteenSigns) {
  const std::string allowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&'()-@^_`{}~";
  // Starts at 1 because a zero byte would end the C string after the A, leaving a valid name where
  // the table of allowed characters expects a refusal.
  for (int code = 1; code <= 0xFF; ++code) {
    const std::string name = std::string("A") + static_cast<char>(code) + ".TXT";
    const bool expected = allowed.find(static_cast<char>(code)) != std::string::npos;
    EXPECT_EQ(dos_is_file_name(name.c_str()), expected) << "code 0x" << std::hex << code;
  }
}
