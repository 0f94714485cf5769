// Screen output: the format of screen_print, control characters, wrapping,
// scrolling, backspace, the monochrome mapping and the cursor-shape stack.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/common/table.h"
#include "tests/textui/screen_fixture.h"
#include "textui/screen.h"
#include "textui/screen_output.h"

using testing_support::for_each_row;

namespace {

// Numbers and texts are taken from separate lists, each with its own position, so a row need not
// say how the two kinds interleave.
struct listed_arguments {
  std::vector<int> numbers;
  std::vector<const char*> texts;
  size_t next_number = 0, next_text = 0;
};

int take_number(void* context) {
  auto* list = static_cast<listed_arguments*>(context);
  // Past the end it gives 0 and leaves the position alone, so a surplus request is not counted in
  // numbers_used.
  return list->next_number < list->numbers.size() ? list->numbers[list->next_number++] : 0;
}

const char* take_text(void* context) {
  auto* list = static_cast<listed_arguments*>(context);
  return list->next_text < list->texts.size() ? list->texts[list->next_text++] : "";
}

struct format_row {
  const char* input;
  std::vector<int> numbers;
  std::vector<const char*> texts;
  std::string shown;
  // Shows whether a conversion took its argument, which the text alone may not tell: "%q" and
  // "%5-d" must take none.
  size_t numbers_used;
};

class ScreenPrintTest : public ScreenTest {
 protected:
  // Prints at the top-left and returns what the first row shows, trailing blanks cut.
  static std::string printed(const format_row& row, size_t* numbers_used) {
    listed_arguments list{row.numbers, row.texts};
    // The arguments hold a pointer to the local list, so they are good only until this function
    // returns.
    print_arguments arguments{take_number, take_text, &list};
    screen_goto(0, 0);
    screen_print_with(row.input, arguments);
    *numbers_used = list.next_number;
    std::string text = row_text(0);
    // On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the result is an
    // empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

TEST_F(ScreenPrintTest, FormatsAsTheFormatRulesSay) {
  // Several results differ from printf. Zeros go in front of the sign, so -42 becomes "00-42", and
  // a precision cuts numbers as it cuts texts, so 1234 under "%.2d" becomes "12". A precision of 0
  // cuts nothing. Flags in the wrong place leave the whole conversion as plain text.
  const format_row rows[] = {
      {"%05d", {-42}, {}, "00-42", 1},
      {"%.2d", {1234}, {}, "12", 1},
      {"%-6s|", {}, {"ab"}, "ab    |", 0},
      {"%3.1s", {}, {"xy"}, "  x", 0},
      {"%x", {48879}, {}, "BEEF", 1},
      {"%X %x", {0, 0xabc}, {}, "0 ABC", 2},
      {"%d", {-32768}, {}, "-32768", 1},
      {"%d", {40000}, {}, "-25536", 1},  // a 16-bit word
      {"%u", {-1}, {}, "65535", 1},
      {"%c%c", {'A', 0x141}, {}, "AA", 2},  // the low byte only
      {"[%c]", {0}, {}, "[]", 1},           // character 0 prints nothing
      {"100%%", {}, {}, "100%", 0},
      {"%q", {}, {}, "q", 0},
      {"end%", {}, {}, "end%", 0},
      {"%5-d", {7}, {}, "%5-d", 0},
      {"%--d", {7}, {}, "%--d", 0},
      {"%5.s|", {}, {"abc"}, "abc|", 0},
      {"%.0d", {12}, {}, "12", 1},
      {"%ld", {5}, {}, "ld", 0},             // "l" ends the conversion; "d" is text
      {"%256d", {5}, {}, "5", 1},            // the width wraps to 0: unchanged
      {"%258d|", {5}, {}, " 5|", 1},         // ... and to 2
      {"%-05d|", {3}, {}, "3    |", 1},      // zero padding never follows the text
      {"%s", {}, {nullptr}, "(null)", 0},
      {"%3.5d|", {-7}, {}, " -7|", 1},
      {"%1.1.3s", {}, {"abcdef"}, "abcdef", 0},  // a second "." goes on with the precision: 13
  };
  for_each_row(rows, [this](const format_row& row) {
    // Each row needs a blank screen, as printing does not clear what follows. Without this, "12"
    // after "00-42" would read back as "12-42".
    SetUp();
    size_t used = 0;
    EXPECT_EQ(printed(row, &used), row.shown);
    EXPECT_EQ(used, row.numbers_used);
  });
}

TEST_F(ScreenPrintTest, VariadicCallsTakeWordsAndPointers) {
  screen_goto(0, 0);
  EXPECT_EQ(screen_print("%s=%d,%u,%X", "a", -1, 65535u, 0xFFFF), 1);
  EXPECT_EQ(text_at(0, 0, 16), "a=-1,65535,FFFF ");
  screen_set_origin(10, 5);
  // The position counts from the origin: 10 + 2 and 5 + 1 give 12,6, and three characters take the
  // cursor to column 15.
  screen_print_at(2, 1, "%c%s", 'x', "yz");
  EXPECT_EQ(text_at(12, 6, 3), "xyz");
  EXPECT_EQ(screen_column(), 15);
  EXPECT_EQ(screen_row(), 6);
}

TEST_F(ScreenPrintTest, PrecisionStopsReadingAnUnterminatedText) {
  // A device name in a driver header is 8 characters with no terminator.
  const char device_name[8] = {'P', 'R', 'N', ' ', ' ', ' ', ' ', ' '};
  screen_goto(0, 0);
  screen_print("\"%.8s\"", device_name);
  EXPECT_EQ(text_at(0, 0, 10), "\"PRN     \"");
}

TEST_F(ScreenPrintTest, MalformedConversionCharacterIsAPlainCell) {
  screen_goto(0, 0);
  screen_print("%\n|");  // the line feed is shown, not carried out
  EXPECT_EQ(char_at(0, 0), '\n');
  EXPECT_EQ(char_at(1, 0), '|');
  EXPECT_EQ(screen_row(), 0);
}

TEST_F(ScreenTest, PaddingAndTextUseTheCurrentAttribute) {
  screen_set_color(0x1E);
  screen_goto(0, 0);
  screen_print("%4d", 7);
  for (int column = 0; column < 4; ++column) EXPECT_EQ(attribute_at(column, 0), 0x1E);
  // Cells that were not printed on keep their old attribute.
  EXPECT_EQ(attribute_at(4, 0), 0x07);
}

TEST_F(ScreenTest, ControlCharactersInWindow) {
  screen_set_window(10, 5, 19, 9, true);
  screen_goto(12, 6);
  // The carriage return goes to the window's left column, 10, not to the screen's. From there c,
  // the TAB glyph and d fill columns 10 to 12, d replacing the a. The line feed also returns to
  // column 10.
  screen_print("ab\rc\td\n");
  EXPECT_EQ(char_at(10, 6), 'c');
  EXPECT_EQ(char_at(11, 6), 0x09);  // TAB is a glyph and one column
  EXPECT_EQ(char_at(12, 6), 'd');
  EXPECT_EQ(screen_column(), 10);
  EXPECT_EQ(screen_row(), 7);
  screen_print("\a");
  EXPECT_EQ(pc_headless_beep_count(), 1);
  EXPECT_EQ(screen_column(), 10);
}

TEST_F(ScreenTest, FullWidthLineThenLineFeedLeavesAnEmptyLine) {
  screen_set_window(0, 0, 9, 4, true);
  screen_goto(0, 0);
  // The tenth character wraps to row 1 at once, and the line feed then moves on to row 2, so row 1
  // stays empty.
  screen_print("0123456789\nX");
  EXPECT_EQ(text_at(0, 0, 10), "0123456789");
  EXPECT_EQ(text_at(0, 1, 10), "          ");
  EXPECT_EQ(char_at(0, 2), 'X');
}

TEST_F(ScreenTest, LastColumnWrapsAtOnce) {
  screen_set_window(0, 0, 4, 4, true);
  screen_goto(3, 0);
  screen_print("ab");
  EXPECT_EQ(screen_column(), 0);
  EXPECT_EQ(screen_row(), 1);
}

TEST_F(ScreenTest, BottomRowScrollsOnlyTheWindow) {
  fill_screen('.', 0x07);
  screen_set_window(2, 1, 5, 3, true);
  screen_set_color(0x1F);
  screen_goto(2, 1);
  // The window is four columns by three rows. The twelfth character wraps off the bottom row and
  // scrolls "aaaa" away, which leaves a new bottom row for "dd".
  screen_print("aaaa" "bbbb" "cccc" "dd");
  EXPECT_EQ(row_text(0).substr(0, 8), "........");
  EXPECT_EQ(text_at(0, 1, 8), "..bbbb..");
  EXPECT_EQ(text_at(0, 2, 8), "..cccc..");
  EXPECT_EQ(text_at(0, 3, 8), "..dd  ..");
  EXPECT_EQ(attribute_at(5, 3), 0x1F);  // the new line's blanks
  EXPECT_EQ(text_at(0, 4, 8), "........");
}

TEST_F(ScreenTest, BottomRowWithoutScrollingOverwritesThatRow) {
  screen_set_window(0, 0, 9, 2, false);
  screen_goto(0, 2);
  // In a window that does not scroll, the line feed on the bottom row only returns to the left
  // column, so "xy" replaces the first two letters of "first".
  screen_print("first\nxy");
  EXPECT_EQ(text_at(0, 2, 6), "xyrst ");
  EXPECT_EQ(text_at(0, 1, 5), "     ");
}

TEST_F(ScreenTest, FormFeedClearsTheWindow) {
  fill_screen('#', 0x07);
  screen_set_window(1, 1, 3, 2, true);
  screen_set_color(0x4E);
  screen_goto(3, 2);
  // The form feed also takes the cursor to the window's top-left cell, where the star lands.
  screen_print("\f*");
  EXPECT_EQ(text_at(0, 1, 5), "#*  #");
  EXPECT_EQ(text_at(0, 2, 5), "#   #");
  EXPECT_EQ(attribute_at(2, 2), 0x4E);
  EXPECT_EQ(text_at(0, 0, 5), "#####");
}

TEST_F(ScreenTest, DestructiveBackspace) {
  fill_screen('#', 0x07);
  screen_set_window(1, 1, 5, 3, true);
  screen_goto(1, 1);
  screen_print("\b");  // top-left: nothing at all
  EXPECT_EQ(char_at(1, 1), '#');
  EXPECT_EQ(screen_column(), 1);
  screen_goto(1, 2);
  // From the left column the backspace goes to the end of the row above and blanks the cell it
  // reaches, 5,1.
  screen_print("\b");
  EXPECT_EQ(char_at(5, 1), ' ');
  EXPECT_EQ(screen_column(), 5);
  EXPECT_EQ(screen_row(), 1);
  // Two more blank columns 4 and 3, so only columns 1 and 2 keep their "#".
  screen_print("\b\b");
  EXPECT_EQ(text_at(1, 1, 5), "##   ");
}

TEST_F(ScreenTest, CursorOutsideTheWindowStartsInsideIt) {
  screen_set_window(10, 10, 20, 12, true);
  screen_goto(200, 250);
  screen_print("x");
  EXPECT_EQ(char_at(20, 11), 'x');  // written in the window's last cell, then scrolled up
  screen_goto(0, 0);
  screen_clear_to_eol();  // the row lies outside the window: nothing
  EXPECT_EQ(char_at(0, 0), ' ');
  screen_set_window(70, 20, 200, 200, true);  // a window past the screen's edge
  screen_goto(79, 24);
  // The window is cut to the screen, so its last cell is 79,24. The a written there scrolls up to
  // row 23, and "bc" starts again at the window's left column, 70.
  screen_print("abc");
  EXPECT_EQ(char_at(79, 23), 'a');
  EXPECT_EQ(text_at(70, 24, 2), "bc");
}

TEST_F(ScreenTest, ClearToEndOfLineStopsAtTheWindow) {
  fill_screen('#', 0x07);
  screen_set_window(0, 0, 9, 24, true);
  screen_set_color(0x30);
  screen_goto(5, 3);
  screen_clear_to_eol();
  // Columns 5 to 9 are blanked and the cells to the right of the window stay.
  EXPECT_EQ(text_at(0, 3, 12), "#####     ##");
  EXPECT_EQ(attribute_at(9, 3), 0x30);
  EXPECT_EQ(screen_column(), 5);
}

TEST_F(ScreenTest, MonochromeMapping) {
  struct row_type {
    int input;
    uint8_t mono;
  };
  // Attributes with a light background (0x70, 0x7F) become reverse video, 0x70. Bright colours on
  // the other backgrounds become 0x0F, and 0x9E keeps its top bit as well, giving 0x8F.
  const row_type rows[] = {{0x4E, 0x0F}, {0x1F, 0x0F}, {0x70, 0x70}, {0x7F, 0x70}, {0x9E, 0x8F}, {0x07, 0x07}};
  for_each_row(rows, [](const row_type& row) {
    color_display = true;
    screen_set_color(static_cast<uint8_t>(row.input));
    EXPECT_EQ(screen_save_state().attribute, row.input);
    // The mapping is done when a colour is set, so the colour must be set again after this switch.
    color_display = false;
    screen_set_color(static_cast<uint8_t>(row.input));
    EXPECT_EQ(screen_save_state().attribute, row.mono);
  });
}

TEST_F(ScreenTest, CursorShapeStack) {
  const auto type = [] { return pc_cursor_type(); };
  EXPECT_EQ(cursor_shape_current(), 1);
  // Each call puts a shape on top of the one in use, and a restore goes back one level: 1, 0, 2,
  // then 0 and 1 again.
  cursor_shape(0);
  EXPECT_EQ(type(), 0x2000);
  cursor_shape(2);
  EXPECT_EQ(type(), 0x0407);
  cursor_shape_restore();
  EXPECT_EQ(type(), 0x2000);
  cursor_shape_restore();
  EXPECT_EQ(type(), 0x0607);
  EXPECT_EQ(cursor_shape_current(), 1);
}

TEST_F(ScreenTest, CursorShapeStackKeepsTenAndRepeatsTheDeepest) {
  cursor_shape(2);  // pushed first: falls off after ten more
  for (int i = 0; i < 10; ++i) cursor_shape(0);
  // Nine restores uncover the deepest of the ten shapes kept. With room for one more, the tenth
  // restore would bring shape 2 back.
  for (int i = 0; i < 9; ++i) cursor_shape_restore();
  EXPECT_EQ(cursor_shape_current(), 0);
  cursor_shape_restore();
  EXPECT_EQ(cursor_shape_current(), 0);  // the deepest, held twice
}

TEST_F(ScreenTest, MonochromeAdapterCursorLines) {
  // The mode is set before the shapes because the same shape numbers give different cursor lines
  // here: shape 1 is 0x0B0C instead of 0x0607.
  pc_headless_set_video_mode(7);
  cursor_shape(1);
  EXPECT_EQ(pc_cursor_type(), 0x0B0C);
  cursor_shape(2);
  EXPECT_EQ(pc_cursor_type(), 0x060C);
  cursor_shape(7);  // no such shape: the cursor stays
  EXPECT_EQ(pc_cursor_type(), 0x060C);
}

TEST_F(ScreenTest, SaveAndRestoreState) {
  screen_set_window(12, 10, 70, 14, false);
  screen_set_color(0x4F);
  const screen_state saved = screen_save_state();
  // Window, scrolling and colour all change here, so a field that the restore missed would show.
  screen_set_window(10, 9, 72, 19, true);
  screen_set_color(0x1F);
  screen_restore_state(saved);
  const screen_state back = screen_save_state();
  EXPECT_EQ(back.window_left, 12);
  EXPECT_EQ(back.window_bottom, 14);
  EXPECT_FALSE(back.window_scrolls);
  EXPECT_EQ(back.attribute, 0x4F);
}

TEST_F(ScreenTest, AnsiSwitchCarriesTheAttribute) {
  screen_set_window(2, 1, 78, 23, false);
  screen_set_color(0x1F);
  screen_set_ansi(true);
  screen_state state = screen_save_state();
  EXPECT_EQ(state.attribute, 0x07);  // the escape attribute, initially light grey
  // The scrolling region takes the window's top and bottom rows.
  EXPECT_EQ(state.region_top, 1);
  EXPECT_EQ(state.region_bottom, 23);
  screen_set_color(0x2E);
  screen_set_ansi(false);
  // The two modes keep separate attributes: 0x07 set while the switch is off does not replace the
  // 0x2E set while it was on.
  screen_set_color(0x07);
  screen_set_ansi(true);
  EXPECT_EQ(screen_save_state().attribute, 0x2E);
}

}  // namespace
