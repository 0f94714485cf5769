// 8.3 names and DOS wildcard matching, as pure functions.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos/dos_internal.h"
#include "tests/common/table.h"

using testing_support::for_each_row;

TEST(dos_names, only_8_3_names_have_a_dos_form) {
  struct row {
    std::string input;
    bool valid;
    std::string dos_name;
  };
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
    if (r.valid) {
      EXPECT_EQ(dos_name, r.dos_name);
    }
  });
}

TEST(dos_names, wildcards_match_as_the_dos_kernel_does) {
  struct row {
    std::string input;  // pattern
    std::string name;
    bool matches;
  };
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
    char pattern[11], name[11];
    ASSERT_TRUE(pack_dos_pattern(r.input, pattern));
    pack_dos_name(r.name, name);
    EXPECT_EQ(packed_name_matches(name, pattern), r.matches) << r.name;
  });
}

TEST(dos_names, patterns_that_are_no_8_3_patterns_are_refused) {
  struct row {
    std::string input;
  };
  const row rows[] = {{""}, {"."}, {"toolongname*.txt"}, {"*.long"}, {"a b.*"}, {"a.b.c"}};
  for_each_row(rows, [](const row& r) {
    char pattern[11];
    EXPECT_FALSE(pack_dos_pattern(r.input, pattern));
  });
}
