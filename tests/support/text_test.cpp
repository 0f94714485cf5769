// The text helpers, as tables of the cases where they are easy to get wrong.
#include "support/text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "tests/common/table.h"

using testing_support::for_each_row;

namespace {

// Checks the small text helpers for comparing, trimming, skipping, copying and padding, and the
// yes/no key filter. Most tests are tables or short lists of border cases: empty text, bytes above
// 127, sizes of 0 and 1. Helpers that write into a buffer are checked for the bytes they must
// leave alone as well as for their result.
struct comparison_row {
  const char* input;
  const char* other;
  int same, starts, ends;
};

TEST(TextCompare, IgnoresAsciiCaseOnly) {
  const comparison_row rows[] = {
      {"English/ANSI", "ENGLISH/ansi", 1, 1, 1},
      {"abc", "abcd", 0, 1, 0},
      {"abcd", "abc", 0, 0, 0},
      {"", "", 1, 1, 1},
      {"\xe9", "\xc9", 0, 0, 0},  // no case folding above 127
      {"/rip", "Deutsch/RIP", 0, 0, 1},
      {"/RIP", "RIP", 0, 0, 0},
  };
  for_each_row(rows, [](const comparison_row& row) {
    EXPECT_EQ(same_text_nocase(row.input, row.other), row.same);
    EXPECT_EQ(starts_with_nocase(row.input, row.other), row.starts);
    // The arguments are swapped: ends_with_nocase takes the text first and the ending second,
    // while starts_with_nocase takes the beginning first.
    EXPECT_EQ(ends_with_nocase(row.other, row.input), row.ends);
  });
  EXPECT_EQ(starts_with_nocase("LNG=", "lng=English"), 1);
}

TEST(TextTrim, CutsWhiteSpaceAndCtrlZ) {
  char text[] = "abc \t\x1A";
  // Cuts the text in place and returns the new length; trimmed_length below only measures.
  EXPECT_EQ(trim_trailing(text), 3);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(trimmed_length(" \t\r\n\v\f"), 0);
  // Only the tail is trimmed: a Ctrl-Z and a blank in front of the "b" stay.
  EXPECT_EQ(trimmed_length("a\x1A b"), 4);
}

// Exactly the six C blanks, over every byte value (those above 127 too).
TEST(TextWhiteSpace, IsTheSixBlanksOnly) {
  const std::string blanks = " \t\n\v\f\r";
  for (int code = 0; code < 256; ++code) {
    // Where char is signed, codes from 128 up become negative here, which a table lookup or
    // isspace would not survive without a cast. Code 0 is not in the list either, so the end of a
    // text is no blank.
    const char c = static_cast<char>(code);
    EXPECT_EQ(is_white_space(c), blanks.find(c) != std::string::npos) << "code " << code;
  }
}

TEST(TextSkip, StopsAtTheRightCharacter) {
  // Only spaces are skipped; a tab stops it at once.
  EXPECT_STREQ(skip_blanks("\t x"), "\t x");
  EXPECT_STREQ(skip_blanks("  x y"), "x y");
  EXPECT_STREQ(skip_to_blank("ab cd"), " cd");
  // Without a blank the result points to the end of the text and is not null.
  EXPECT_STREQ(skip_to_blank("abcd"), "");
  EXPECT_EQ(char_offset("nmsg*.new", '*'), 4);
  EXPECT_EQ(char_offset("abc", '*'), -1);
  // Empty text passes, so a caller that needs a number must test for emptiness itself.
  EXPECT_EQ(all_digits(""), 1);
  EXPECT_EQ(all_digits("0123"), 1);
  EXPECT_EQ(all_digits("12a"), 0);
}

TEST(TextBoundedCopy, FillsTheRestWithNul) {
  std::array<char, 6> destination;
  destination.fill('#');
  bounded_copy(destination.data(), "ABCDEFGH", 5);
  // The size of 5 includes the NUL, which leaves four characters. The "#" in the sixth byte shows
  // that nothing is written past the size. The explicit length 6 is needed because the expected
  // text contains a NUL.
  EXPECT_EQ(std::string(destination.data(), 6), std::string("ABCD\0#", 6));
  destination.fill('#');
  bounded_copy(destination.data(), "AB", 5);
  EXPECT_EQ(std::string(destination.data(), 6), std::string("AB\0\0\0#", 6));
  destination.fill('#');
  bounded_copy(destination.data(), "AB", 1);
  EXPECT_EQ(destination[0], '\0');
  EXPECT_EQ(destination[1], '#');
  destination.fill('#');
  // With size 0 not even a NUL is written.
  bounded_copy(destination.data(), "AB", 0);
  EXPECT_EQ(destination[0], '#');
}

TEST(TextPad, PadsToSizeMinusOne) {
  char short_text[8] = "AB";
  pad_with_spaces(short_text, 6);
  EXPECT_STREQ(short_text, "AB   ");
  char long_text[8] = "ABCDEFG";
  // Seven characters are already more than the five asked for, so the text is neither padded nor
  // cut.
  pad_with_spaces(long_text, 6);
  EXPECT_STREQ(long_text, "ABCDEFG");
}

TEST(TextYesNo, SetsOrTogglesAndNeverStores) {
  struct row {
    const char* input;
    int key;
    const char* after;
  };
  // Y and N set the value in either case, and the other keys here toggle it. "No" comes back
  // without the blank that the input had.
  const row rows[] = {
      {"No ", ' ', "Yes"}, {"Yes", ' ', "No"}, {"No ", 'y', "Yes"}, {"Yes", 'Y', "Yes"},
      {"Yes", 'n', "No"},  {"No ", 'N', "No"}, {"No ", 0x4B00, "Yes"},
  };
  for_each_row(rows, [](const row& r) {
    char field[4];
    std::strcpy(field, r.input);
    // 0 is returned for the letters too: the filter has changed the field itself, and the key must
    // not be stored in it.
    EXPECT_EQ(yes_no_key_filter(r.key, field), 0);
    EXPECT_STREQ(field, r.after);
  });
}

}  // namespace
