// screen_print beside the C library's printf, on the conversions where the two
// agree: %s, %c, %u and %X with width, precision and "-".
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/common/table.h"
#include "tests/textui/screen_fixture.h"
#include "textui/screen.h"

using testing_support::for_each_row;

namespace {

struct compare_row {
  const char* input;   // the format
  unsigned number;     // for %u, %X and %c
  const char* text;    // for %s
};

// Prints on row 0 and reads back the cells up to where the cursor stopped. This keeps trailing
// blanks but needs output shorter than the 80 columns, as a wrap would put the cursor on another
// row.
std::string shown_by_screen_print(const char* format, unsigned number, const char* text, bool is_text) {
  screen_goto(0, 0);
  screen_clear_to_eol();
  screen_goto(0, 0);
  // The argument passed must be of the type that the conversion takes, so text and number need
  // separate calls.
  if (is_text) {
    screen_print(format, text);
  } else {
    screen_print(format, number);
  }
  const int length = screen_column();
  std::string shown;
  for (int column = 0; column < length; ++column) shown += static_cast<char>(screen_memory()[column * 2]);
  return shown;
}

TEST_F(ScreenTest, AgreesWithPrintfWhereBothDefineTheResult) {
  // Numbers stay within 16 bits, the size of screen_print's word, or printf would show more
  // digits. Each format ends in "|" so that padding on the right is visible in a failure.
  const compare_row rows[] = {
      {"%s|", 0, "hello"},      {"%8s|", 0, "hello"},    {"%-8s|", 0, "hello"},  {"%.3s|", 0, "hello"},
      {"%8.3s|", 0, "hello"},   {"%-8.3s|", 0, "hello"}, {"%2s|", 0, "hello"},   {"%.9s|", 0, "hi"},
      {"%-1s|", 0, ""},         {"%3s|", 0, ""},         {"%u|", 0, nullptr},    {"%u|", 65535, nullptr},
      {"%7u|", 1234, nullptr},  {"%-7u|", 1234, nullptr}, {"%07u|", 1234, nullptr}, {"%X|", 0xBEEF, nullptr},
      {"%6X|", 0x1A, nullptr},  {"%-6X|", 0x1A, nullptr}, {"%06X|", 0x1A, nullptr}, {"%2X|", 0xFFFF, nullptr},
      {"%c|", 'q', nullptr},    {"%4c|", 'q', nullptr},  {"%-4c|", 'q', nullptr}, {"%u%%|", 50, nullptr},
      {"<%s>|", 0, "a b"},
  };
  for_each_row(rows, [](const compare_row& row) {
    char expected[128];
    // Any "s" in the format marks a text row, so a number row must not contain that letter even as
    // plain text.
    const bool is_text = std::string(row.input).find('s') != std::string::npos;
    if (is_text) {
      std::snprintf(expected, sizeof expected, row.input, row.text);
    } else {
      std::snprintf(expected, sizeof expected, row.input, row.number);
    }
    const std::string shown = shown_by_screen_print(row.input, row.number, row.text, is_text);
    EXPECT_EQ(shown, expected);
  });
}

}  // namespace
