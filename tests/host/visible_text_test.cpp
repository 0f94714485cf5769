// Texts as the console shows them: control bytes as \xHH, the module's form.
#include "host/visible_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/common/table.h"

namespace {

using testing_support::for_each_row;

struct row {
  std::string input;
  std::string shown;
};

TEST(VisibleText, ControlBytesAreShownAsTheModuleLogsThem) {
  const row rows[] = {
      {"RED", "RED"},
      {"C:\\DRUMO a\\b \\", "C:\\DRUMO a\\b \\"},  // a backslash alone stays as it is
      {"\xB0\xDB\x80\xFF", "\xB0\xDB\x80\xFF"},    // code page 437 graphics are text
      {"RED\x1B[D\x1B[D", "RED\\x1B[D\\x1B[D"},
      {"A\r\nB", "A\\x0D\\x0AB"},
      {"\t\x01\x1F\x7F", "\\x09\\x01\\x1F\\x7F"},
      {std::string("A\0B", 3), "A\\x00B"},
      // A backslash that a reader would take as an escape's start is shown twice.
      {"\\x0D", "\\\\x0D"},
      {"\\\\SERVER", "\\\\\\SERVER"},
      {"\\\r", "\\\\\\x0D"},
      {"", ""},
  };
  for_each_row(rows, [](const row& r) { EXPECT_EQ(visible_text(r.input), r.shown); });
}

// The action log holds the module's escapes already: they are shown as written,
// and only what a damaged or foreign file holds is escaped.
TEST(VisibleText, TheActionLogKeepsItsLinesAndItsEscapes) {
  const row rows[] = {
      {"05/06/24 12:34:56 key give [A\\x1B[2J]\n", "05/06/24 12:34:56 key give [A\\x1B[2J]\n"},
      {"a\\\\x0D [\\]\nb\n", "a\\\\x0D [\\]\nb\n"},
      {"raw \x1B[2J\r\n", "raw \\x1B[2J\\x0D\n"},
      {"\\\x07\\\n", "\\\\\\x07\\\n"},  // before a raw control byte a backslash is doubled, before a line end not
  };
  for_each_row(rows, [](const row& r) { EXPECT_EQ(visible_log_text(r.input), r.shown); });
}

}  // namespace
