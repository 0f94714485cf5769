// Path and text helpers.
#include <gtest/gtest.h>

#include <string>

#include "support/path_helpers.h"
#include "tests/common/table.h"

using testing_support::for_each_row;

namespace {

// Checks helpers that cut names out of DOS paths, turn numbers into text and search text for a
// pattern, mostly as tables of input and result. Two of the results depend on storage:
// file_name_part points into the caller's text, and long_text hands out buffers that later calls
// reuse.
TEST(SupportPaths, FileNamePartAndBaseName) {
  struct row {
    std::string input;
    std::string file_name;
    std::string base;
  };
  // The name starts after the last backslash or colon. The base ends at the dot and is cut to
  // eight characters.
  const row rows[] = {
      {"A:FILE.ZIP", "FILE.ZIP", "FILE"},
      {"C:\\DIR\\SUB\\X.MDF", "X.MDF", "X"},
      {"NAME", "NAME", "NAME"},
      {"C:\\DIR\\LONGFILENAME.EXT", "LONGFILENAME.EXT", "LONGFILE"},
      {"C:\\DIR\\AB.C", "AB.C", "AB"},
      {"C:\\DIR\\", "", ""},
      {"C:\\A.B\\NODOT", "NODOT", "NODOT"},
      {"ABCDEFGHIJ.K", "ABCDEFGHIJ.K", "ABCDEFGH"},
      {"", "", ""},
  };
  for_each_row(rows, [](const row& r) {
    EXPECT_EQ(std::string(file_name_part(r.input.c_str())), r.file_name);
    EXPECT_EQ(std::string(base_name(r.input.c_str())), r.base);
  });
  char path[] = "C:\\X\\Y.TXT";
  EXPECT_EQ(file_name_part(path), path + 5);  // a place in the caller's text
}

TEST(SupportPaths, LongTextRotatesFourBuffers) {
  // The magnitude of INT32_MIN does not fit an int32_t, so simply negating it would overflow.
  EXPECT_STREQ(long_text(INT32_MIN), "-2147483648");
  const char* first = long_text(1);
  const char* second = long_text(2147483647);
  long_text(0);
  long_text(-5);
  const char* fifth = long_text(5);
  // The second result outlives three more calls; the fifth call overwrites the first.
  EXPECT_STREQ(second, "2147483647");
  EXPECT_EQ(fifth, first);
  EXPECT_STREQ(first, "5");
}

TEST(SupportPaths, FindPatternOffsets) {
  struct row {
    std::string input;  // pattern
    std::string text;
    int offset;
  };
  // The offset is the place just after the match, and 0 means no match: "ab" in "xab" gives 3. A
  // "-" needs at least one character to take, so "a-b" is not found in "ab".
  const row rows[] = {
      {"R", "RA", 1},        {"A", "RA", 2},       {"I", "RA", 0},     {"r", "RA", 1},
      {"", "RA", 0},         {"R", "", 0},         {"a-b", "a - b", 5}, {"a-b", "a.b", 3},
      {"a-b", "a  b", 4},    {"a-b", "ab", 0},     {"a-b", "xxA,,Bz", 6}, {"a--b", "a..b", 0},  // the first "-" takes them all
      {"ab", "xab", 3},      {"-", "...", 3},
  };
  for_each_row(rows, [](const row& r) { EXPECT_EQ(find_pattern(r.input.c_str(), r.text.c_str()), r.offset) << r.text; });
}

}  // namespace
