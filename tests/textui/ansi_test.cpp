// The escape parser: attributes, movement, erasing, the scrolling region, index
// and reverse index, and what it shows for sequences it does not know.
#include <gtest/gtest.h>

#include <string>

#include "tests/common/table.h"
#include "tests/textui/screen_fixture.h"
#include "textui/screen.h"

using testing_support::for_each_row;

namespace {

// Prints escape sequences and checks the cursor, the attribute and the cells they leave. SetUp
// opens a window on rows 1 to 23 with scrolling on, so rows 0 and 24 show whether a sequence
// reaches outside it. The parser keeps its state between calls of screen_print, and a scrolling
// region set by a sequence narrows the window further, so the tests place the cursor themselves
// before they print.
class AnsiTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    screen_set_window(0, 1, 79, 23, true);  // rows 1-23, as the release notes use it
    screen_set_ansi(true);
  }
  static uint8_t attribute() { return screen_save_state().attribute; }
};

struct attribute_row {
  const char* input;
  uint8_t before, after;
};

TEST_F(AnsiTest, AttributeSequences) {
  // ANSI and the PC number the colors differently, with red and blue exchanged. In the first row 1
  // sets the bright bit, 31 gives PC red 4 and 44 gives a background of 1, together 0x1C. Reverse
  // keeps the bright bit: 0x1F becomes 0x78. Colors keep the blink bit: 0x80 with 33 and 46
  // becomes 0xB6.
  const attribute_row rows[] = {
      {"\x1b[1;31;44m", 0x07, 0x1C},
      {"\x1b[m", 0x07, 0x0F},   // no parameter applies p[0] = 1: bright
      {"\x1b[0m", 0x4E, 0x07},
      {"\x1b[7m", 0x1F, 0x78},
      {"\x1b[2m", 0x0F, 0x07},
      {"\x1b[5m", 0x07, 0x87},
      {"\x1b[8m", 0x1F, 0x00},
      {"\x1b[4m", 0x07, 0x01},
      {"\x1b[33;46m", 0x80, 0xB6},
      {"\x1b[39;49;50;99;255m", 0x1F, 0x1F},  // past the table: nothing
      {"\x1b[;32m", 0x07, 0x0A},              // an empty first parameter stays 1
      {"\x1b[287m", 0x07, 0x04},              // 287 modulo 256 is 31: red
  };
  for_each_row(rows, [](const attribute_row& row) {
    screen_set_color(row.before);
    screen_goto(0, 1);
    screen_print(row.input);
    EXPECT_EQ(attribute(), row.after);
    EXPECT_EQ(screen_column(), 0);  // nothing shown
  });
}

TEST_F(AnsiTest, MoreThanTwentyParametersKeepTheFirstTwenty) {
  std::string sequence = "\x1b[";
  // Nineteen resets and the 31 make exactly twenty parameters. If a later 44 counted, the
  // background would be blue and the attribute 0x44.
  for (int i = 0; i < 19; ++i) sequence += "0;";
  sequence += "31;";
  for (int i = 0; i < 40; ++i) sequence += "44;";
  sequence += "m";
  screen_goto(0, 1);
  screen_print(sequence.c_str());
  EXPECT_EQ(attribute(), 0x04);
}

struct movement_row {
  const char* input;
  int column, row;
};

TEST_F(AnsiTest, MovementStaysInTheActiveRegion) {
  // Counts are taken modulo 256, then held at the edge: 300 is 44, so column 10 becomes 54, while
  // 200 runs into the edge. H and f count from 1, so "3;7" is column 6, and on this window that
  // starts at row 1, row 3.
  const movement_row rows[] = {
      {"\x1b[200B", 10, 23}, {"\x1b[200A", 10, 1},  {"\x1b[3C", 13, 5},  {"\x1b[300C", 54, 5},
      {"\x1b[D", 9, 5},      {"\x1b[0A", 10, 5},    {"\x1b[H", 0, 1},    {"\x1b[3;7H", 6, 3},
      {"\x1b[3;7f", 6, 3},   {"\x1b[99;99H", 79, 23}, {"\x1b[0;0H", 0, 1}, {"\x1b[2B\x1b[1A", 10, 6},
  };
  for_each_row(rows, [](const movement_row& row) {
    screen_goto(10, 5);
    screen_print(row.input);
    EXPECT_EQ(screen_column(), row.column);
    EXPECT_EQ(screen_row(), row.row);
  });
}

TEST_F(AnsiTest, SaveAndRestoreTheCursor) {
  // The dots and the line feed move the cursor away first, so coming back to column 7 of row 4
  // must be the work of the restore. Both letter cases are accepted.
  for (const char* pair : {"\x1b[s..\n..\x1b[u", "\x1b[S..\n..\x1b[U"}) {
    screen_goto(7, 4);
    screen_print(pair);
    EXPECT_EQ(screen_column(), 7);
    EXPECT_EQ(screen_row(), 4);
  }
}

TEST_F(AnsiTest, EraseSequences) {
  fill_screen('#', 0x07);
  // Differs from the fill color, so that the erased cells can be told by their attribute.
  screen_set_color(0x1F);
  screen_goto(5, 22);
  // Erases from the cursor to the end of its row only.
  screen_print("\x1b[K");
  EXPECT_EQ(text_at(0, 22, 8), "#####   ");
  EXPECT_EQ(char_at(79, 22), ' ');
  EXPECT_EQ(char_at(0, 23), '#');

  fill_screen('#', 0x07);
  screen_goto(5, 22);
  // Erases from the cursor to the end of the region, and the cursor stays.
  screen_print("\x1b[J");
  EXPECT_EQ(text_at(0, 22, 8), "#####   ");
  EXPECT_EQ(row_text(23), std::string(80, ' '));
  EXPECT_EQ(char_at(0, 24), '#');  // below the region
  EXPECT_EQ(screen_column(), 5);

  fill_screen('#', 0x07);
  screen_goto(5, 22);
  // Erases the whole region from wherever the cursor is and moves it to the top left corner.
  screen_print("\x1b[2J");
  EXPECT_EQ(row_text(0), std::string(80, '#'));
  EXPECT_EQ(row_text(1), std::string(80, ' '));
  EXPECT_EQ(row_text(24), std::string(80, '#'));
  EXPECT_EQ(attribute_at(40, 12), 0x1F);
  EXPECT_EQ(screen_column(), 0);
  EXPECT_EQ(screen_row(), 1);
}

TEST_F(AnsiTest, UnknownSequencesAreShown) {
  struct shown_row {
    const char* input;
    std::string cells;
  };
  // The parser has already swallowed the parameters when it meets a final character it does not
  // know, so only ESC, "[" and that character appear.
  const shown_row rows[] = {
      {"\x1b[1J", "\x1b[J"},
      {"\x1b[1\n", std::string("\x1b[\n")},  // a line feed ends the sequence and is a glyph
      {"\x1bX", "\x1bX"},
      {"\x1b[5R", "\x1b[R"},                 // only a lower-case r sets the region
      {"\x1b[1;2;3z", "\x1b[z"},
      {"\x1b\x1b[1m!", "\x1b!"},             // a second ESC starts a new sequence
  };
  for_each_row(rows, [](const shown_row& row) {
    screen_goto(0, 1);
    // Clears what the row before left, so that a shorter result is not compared with old cells.
    screen_clear_to_eol();
    screen_print(row.input);
    EXPECT_EQ(text_at(0, 1, static_cast<int>(row.cells.size())), row.cells);
    EXPECT_EQ(screen_row(), 1);
  });
}

TEST_F(AnsiTest, ScrollingRegion) {
  screen_goto(0, 5);
  screen_print("\x1b[5;10r");
  EXPECT_EQ(screen_save_state().region_top, 5);
  EXPECT_EQ(screen_save_state().region_bottom, 10);
  EXPECT_EQ(screen_row(), 5);  // the cursor does not move
  screen_print("\x1b[5r");     // p[1] is still 1: ignored
  EXPECT_EQ(screen_save_state().region_bottom, 10);
  screen_print("\x1b[3;30r");  // below the window: ignored
  EXPECT_EQ(screen_save_state().region_bottom, 10);
  // A top of 0 is refused as well, and the region stays at 5 to 10.
  screen_print("\x1b[0;4r");
  EXPECT_EQ(screen_save_state().region_top, 5);
  // Shows that the region really limits movement: the cursor stops at row 5, not at row 1 of the
  // window.
  screen_print("\x1b[200A");
  EXPECT_EQ(screen_row(), 5);
  // Both parameters are 1 by default, so this gives a region of one row and does not restore the
  // full window.
  screen_print("\x1b[r");
  EXPECT_EQ(screen_save_state().region_top, 1);
  EXPECT_EQ(screen_save_state().region_bottom, 1);
}

TEST_F(AnsiTest, IndexAndReverseIndexScrollAtTheEdges) {
  fill_screen('.', 0x07);
  screen_goto(0, 5);
  screen_print("\x1b[6;8r");  // rows 6-8 of the screen
  screen_goto(3, 6);
  // After the A the cursor is in column 4, which is why the B lands there two rows down.
  screen_print("A\x1b[2BB");  // A on row 6, B on row 8
  screen_goto(9, 8);
  // The literal is split because D is a hexadecimal digit and would otherwise become part of the
  // \x escape. On the bottom row of the region the index scrolls rows 6 to 8 up: the A is lost,
  // the B moves to row 7 and row 8 is blank.
  screen_print("\x1b" "D");
  EXPECT_EQ(screen_column(), 0);
  EXPECT_EQ(screen_row(), 8);
  EXPECT_EQ(char_at(3, 5), '.');  // above the region: untouched
  EXPECT_EQ(char_at(4, 7), 'B');
  EXPECT_EQ(row_text(8), std::string(80, ' '));
  screen_goto(9, 6);
  // The reverse at the top row scrolls down, which brings the B back to row 8. M is no hexadecimal
  // digit, so this literal needs no split.
  screen_print("\x1bM");
  EXPECT_EQ(screen_column(), 0);
  EXPECT_EQ(screen_row(), 6);
  EXPECT_EQ(row_text(6), std::string(80, ' '));
  EXPECT_EQ(char_at(4, 8), 'B');
  screen_goto(9, 7);
  screen_print("\x1b" "D");  // not at the edge: one row down, same column
  EXPECT_EQ(screen_column(), 9);
  EXPECT_EQ(screen_row(), 8);
}

TEST_F(AnsiTest, IndexWithoutScrollingOnlyMovesToTheLeftColumn) {
  // The last argument turns scrolling off; the dots at both edges must then survive an index and a
  // reverse index.
  screen_set_window(0, 1, 79, 23, false);
  fill_screen('.', 0x07);
  screen_goto(9, 23);
  screen_print("\x1b" "D");
  EXPECT_EQ(screen_column(), 0);
  EXPECT_EQ(screen_row(), 23);
  EXPECT_EQ(char_at(0, 23), '.');
  screen_goto(9, 1);
  screen_print("\x1bM");
  EXPECT_EQ(screen_column(), 0);
  EXPECT_EQ(screen_row(), 1);
  EXPECT_EQ(char_at(0, 1), '.');
}

TEST_F(AnsiTest, EscIsAGlyphWhenInterpretationIsOff) {
  screen_set_ansi(false);
  screen_goto(0, 1);
  screen_print("\x1b[1m");
  EXPECT_EQ(text_at(0, 1, 4), "\x1b[1m");
  EXPECT_EQ(attribute_at(0, 1), 0x07);
}

TEST_F(AnsiTest, HalfReadSequenceWaitsWhileInterpretationIsOff) {
  screen_goto(0, 1);
  screen_print("\x1b[3");
  screen_set_ansi(false);
  // Shown as plain text in the first cell, because the pending sequence has printed nothing and
  // moved nothing.
  screen_print("x");
  EXPECT_EQ(char_at(0, 1), 'x');
  screen_set_ansi(true);
  // Completes the sequence begun above: the kept 3 and this 1 make 31, red. The mask leaves only
  // the foreground color to compare.
  screen_print("1m");
  EXPECT_EQ(attribute() & 0x07, 0x04);
}

}  // namespace
