// The channel's input line split into words in place and joined again.
#include "host/input_words.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/common/table.h"

namespace {

struct split_row {
  const char* input;
  int16_t words;
  std::vector<std::string> listed;
  const char* rejoined;  // blanks and TABs come back as blanks
};

TEST(InputWords, SplitAndRejoin) {
  const split_row rows[] = {
      {"IV=YES SC=GOLD", 2, {"IV=YES", "SC=GOLD"}, "IV=YES SC=GOLD"},
      {"  /GO\tMAIN  ", 2, {"/GO", "MAIN"}, "  /GO MAIN  "},
      {"BYE=YES ", 1, {"BYE=YES"}, "BYE=YES "},
      {"/GO ", 1, {"/GO"}, "/GO "},
      {"", 0, {}, ""},
      {"   ", 0, {}, "   "},
  };
  testing_support::for_each_row(rows, [](const split_row& row) {
    char line[64];
    std::strcpy(line, row.input);
    size_t length = 99;
    EXPECT_EQ(split_input(line, length), row.words);
    EXPECT_EQ(length, std::strlen(row.input));
    EXPECT_EQ(input_words(line, length), row.listed);
    rejoin_input(line, length);
    EXPECT_STREQ(line, row.rejoined);
  });
}

}  // namespace
