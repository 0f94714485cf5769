// Painting stored images (final cells, shadow, animation steps) and the
// selection list (keys, paging, "(more)", type-ahead).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/pc_headless.h"
#include "tests/common/table.h"
#include "tests/textui/screen_fixture.h"
#include "textui/image.h"
#include "textui/screen.h"

using testing_support::for_each_row;

namespace {

// A full-screen image whose every cell differs from the screen's blanks.
std::vector<uint8_t> numbered_image() {
  // Two bytes for each of the 80 by 25 cells, the character first and its attribute second, the
  // same layout that the fixture reads from screen memory.
  std::vector<uint8_t> image(4000);
  for (int cell = 0; cell < 2000; ++cell) {
    // Letters repeat every 26 cells and attributes every 96, so a wrong offset shows in at least
    // one of the two. One row too far, 80 cells, moves the letter on by two places.
    image[cell * 2] = static_cast<uint8_t>('A' + cell % 26);
    // The sum runs from 0x18 to 0x77.
    image[cell * 2 + 1] = static_cast<uint8_t>(0x10 + cell % 0x60 + 0x08);
  }
  return image;
}

struct paint_row {
  const char* input;
  int16_t left, top, right, bottom, column, row;  // show_image_at's arguments
  // The number of animation steps expected. In these rows it equals the width divided by four,
  // rounded up: 80 columns give 20, 34 give 9, 10 give 3.
  long steps;
};

class ImageTest : public ScreenTest {};

TEST_F(ImageTest, PaintedCellsShadowAndSteps) {
  // The last three rows put the shadow at the screen's edges. A box ending on row 24 has no row
  // left for the bottom shadow, one ending in column 79 has no columns for the right shadow, and
  // one ending in column 77 just fits both shadow columns, 78 and 79.
  const paint_row rows[] = {
      {"full screen in place", 0, 0, 79, 24, 0, 0, 20},
      {"1x1", 5, 5, 5, 5, 30, 10, 1},
      {"3x2", 0, 0, 2, 1, 40, 3, 1},
      {"box moved", 7, 8, 40, 16, 20, 4, 9},
      {"bottom row 24", 0, 0, 9, 4, 60, 20, 3},
      {"right edge", 0, 0, 9, 4, 70, 0, 3},
      {"two from the right", 0, 0, 9, 4, 68, 3, 3},
  };
  const std::vector<uint8_t> image = numbered_image();
  for_each_row(rows, [&](const paint_row& row) {
    // The fixture's SetUp runs once for the whole table, so each row resets the PC itself. The
    // delay total compared below must count this row's painting alone.
    pc_headless_reset();
    // The image holds only letters, so a "." proves that a cell's character was left alone.
    fill_screen('.', 0x4F);
    show_image_at(image.data(), row.left, row.top, row.right, row.bottom, row.column, row.row);
    EXPECT_EQ(pc_headless_delay_total(), row.steps * 10);
    EXPECT_EQ(screen_origin_column(), row.column);
    EXPECT_EQ(screen_origin_row(), row.row);
    const int width = row.right - row.left + 1, height = row.bottom - row.top + 1;
    const int last_column = row.column + width - 1, last_row = row.row + height - 1;
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 80; ++x) {
        const bool inside = x >= row.column && x <= last_column && y >= row.row && y <= last_row;
        // The shadow is two columns wide and one row deep, set off down and to the right. For "box
        // moved", which covers columns 20 to 53 and rows 4 to 12, it is row 13 from column 22 and
        // columns 54 and 55 from row 5 to 13.
        const bool bottom_shadow = y == last_row + 1 && x >= row.column + 2 && x <= last_column;
        const bool right_shadow = (x == last_column + 1 || x == last_column + 2) && y >= row.row + 1 && y <= last_row + 1;
        if (inside) {
          // The source cell is counted from the rectangle's place in the image, not from where it
          // is painted. In "box moved" screen cell 20,4 comes from image cell 8 * 80 + 7 = 647.
          const int image_cell = (row.top + y - row.row) * 80 + row.left + x - row.column;
          // A failed ASSERT leaves only this lambda, so one wrong cell does not bring a message
          // for each cell after it.
          ASSERT_EQ(char_at(x, y), image[image_cell * 2]) << x << "," << y;
          ASSERT_EQ(attribute_at(x, y), image[image_cell * 2 + 1]) << x << "," << y;
        } else {
          ASSERT_EQ(char_at(x, y), '.') << x << "," << y;
          // The shadow recolours a cell and keeps its character.
          ASSERT_EQ(attribute_at(x, y), (bottom_shadow || right_shadow) ? 0x07 : 0x4F) << x << "," << y;
        }
      }
    }
  });
}

TEST_F(ImageTest, ShowImagePaintsAtTheRectanglesOwnPlace) {
  const std::vector<uint8_t> image = numbered_image();
  show_image(image.data(), 10, 3, 19, 6);
  EXPECT_EQ(char_at(10, 3), image[(3 * 80 + 10) * 2]);
  EXPECT_EQ(char_at(19, 6), image[(6 * 80 + 19) * 2]);
  EXPECT_EQ(char_at(9, 3), ' ');
  EXPECT_EQ(screen_origin_column(), 10);
  EXPECT_EQ(screen_origin_row(), 3);
}

// The selection list in a box of 20 columns and 10 rows at 10,5.
class PickListTest : public ScreenTest {
 protected:
  // Queues the keys first, because pick_list reads them before it returns. The result is the index
  // of the chosen line, or pick_list_escaped.
  int16_t run(const std::vector<const char*>& lines, const char* keys, bool esc_allowed = true) {
    EXPECT_TRUE(pc_headless_set_keys(keys));
    return pick_list(static_cast<int16_t>(lines.size()), lines.data(), 10, 5, 29, 14, esc_allowed);
  }
  static std::vector<const char*> numbered_lines(int count) {
    // Static so that the text outlives the call, since the returned pointers point into it. The
    // next call clears it, so only the newest list may be used.
    static std::vector<std::string> texts;
    texts.clear();
    for (int i = 0; i < count; ++i) texts.push_back("line " + std::to_string(i));
    std::vector<const char*> lines;
    // Pointers are taken only once all texts are in place, as a growing vector moves its strings.
    for (const std::string& text : texts) lines.push_back(text.c_str());
    return lines;
  }
  // Looks at the box's first column after the list has returned, so it relies on the bar staying
  // on the screen. Gives -1 when no row has the highlight.
  static int highlighted_row() {
    for (int row = 5; row <= 14; ++row) {
      if (attribute_at(10, row) == pick_list_highlight) return row;
    }
    return -1;
  }
};

TEST_F(PickListTest, EnterChoosesTheHighlightedLine) {
  fill_screen('~', 0x3E);
  EXPECT_EQ(run(numbered_lines(30), "{Enter}"), 0);
  EXPECT_EQ(text_at(10, 5, 20), "line 0              ");
  EXPECT_EQ(attribute_at(10, 5), 0x70);
  EXPECT_EQ(attribute_at(29, 6), 0x1F);
  // The mark sits on the row below the box, centred: 10 + (20 - 6) / 2 = 17.
  EXPECT_EQ(text_at(17, 15, 6), "(more)");
  EXPECT_EQ(attribute_at(17, 15), 0x3E);  // the colour of the row it covers
  EXPECT_EQ(char_at(9, 5), '~');
  EXPECT_EQ(pc_cursor_type(), 0x0607);  // the hidden cursor is restored
}

TEST_F(PickListTest, ArrowsMoveTheBarAndScroll) {
  EXPECT_EQ(run(numbered_lines(30), "{Up}{Down}{Down}{Down}{Enter}"), 3);
  EXPECT_EQ(highlighted_row(), 8);
  EXPECT_EQ(run(numbered_lines(30), "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Enter}"), 11);
  EXPECT_EQ(text_at(10, 5, 7), "line 2 ");
  EXPECT_EQ(highlighted_row(), 14);
}

TEST_F(PickListTest, MoreMarkUntilTheLastLinesAreInView) {
  fill_screen('~', 0x3E);
  EXPECT_EQ(run(numbered_lines(30), "{PgDn}{Enter}"), 10);
  EXPECT_EQ(text_at(17, 15, 6), "(more)");
  // A fresh background is needed here, because the list before left its "(more)" on row 15.
  fill_screen('~', 0x3E);
  EXPECT_EQ(run(numbered_lines(30), "{PgDn}{PgDn}{Enter}"), 20);
  EXPECT_EQ(text_at(10, 5, 7), "line 20");
  EXPECT_EQ(text_at(10, 15, 20), std::string(20, '~'));  // the saved row is back
  // With the last page already in view, another PgDn takes the bar to the last line.
  EXPECT_EQ(run(numbered_lines(30), "{PgDn}{PgDn}{PgDn}{Enter}"), 29);
  EXPECT_EQ(run(numbered_lines(30), "{PgDn}{PgUp}{Enter}"), 0);
  // Paging keeps the bar's place within the page: 2, 12, then 2 again.
  EXPECT_EQ(run(numbered_lines(30), "{Down}{Down}{PgDn}{PgUp}{Enter}"), 2);
}

TEST_F(PickListTest, TwoLinesInTwoRowsNeverShowMore) {
  fill_screen('~', 0x3E);
  const std::vector<const char*> lines = {"UPDATE ALL", "UPDATE NEW"};
  EXPECT_TRUE(pc_headless_set_keys("{Down}{Enter}"));
  EXPECT_EQ(pick_list(2, lines.data(), 10, 5, 29, 6, true), 1);
  EXPECT_EQ(text_at(10, 7, 20), std::string(20, '~'));
}

TEST_F(PickListTest, EscOnlyWhereAllowed) {
  EXPECT_EQ(run(numbered_lines(5), "{Down}{Esc}", true), pick_list_escaped);
  EXPECT_EQ(run(numbered_lines(5), "{Down}{Esc}{Enter}", false), 1);
  EXPECT_EQ(highlighted_row(), 6);
}

TEST_F(PickListTest, TypeAhead) {
  const std::vector<const char*> fruit = {"apple", "apricot", "banana", "blueberry", "cherry"};
  struct type_row {
    const char* input;
    int16_t chosen;
  };
  // A letter that fits no line after those typed starts a new search. In "aprb" the b finds
  // "banana", and the l then makes "bl" for "blueberry". If the new search fails too, as with
  // "bx", the bar stays. F1 drops the typed letters: "ba" would have stayed on "banana", but the a
  // alone finds "apple".
  const type_row rows[] = {
      {"a", 0}, {"ap", 0}, {"apr", 1}, {"APR", 1}, {"aprb", 2}, {"aprbl", 3},
      {"z", 0}, {"c", 4}, {"ab{Home}c", 4}, {"b{F1}a", 0}, {"bx", 2},
  };
  for_each_row(rows, [&](const type_row& row) {
    EXPECT_EQ(run(fruit, (std::string(row.input) + "{Enter}").c_str()), row.chosen);
  });
}

TEST_F(PickListTest, TypeAheadOnCharactersPastAscii) {
  const std::vector<const char*> lines = {"apple", "\x82t\x82", "\x90t\x82"};  // cp437 e-acute, E-acute
  EXPECT_EQ(run(lines, "{0x0082}{Enter}"), 1);
  EXPECT_EQ(run(lines, "{0x0090}{Enter}"), 2);  // no case folding beyond ASCII
}

// The typed letters are what a line must begin with after the indent.
TEST_F(PickListTest, TypeAheadAfterAnIndent) {
  struct type_row {
    std::vector<const char*> lines;
    const char* input;
    int16_t chosen;
  };
  const std::vector<const char*> menu = {" Keep all", " update all", " Update new", " quit"};
  const type_row rows[] = {
      {menu, "u", 1},
      {menu, "uq", 3},  // no line has q third: the search starts again
      {menu, "up", 1},
      {menu, "update n", 2},
      {{" ab", " bb"}, "bb", 1},
      {{" ab", " bb"}, "ab", 0},
      {{"  xab", "  bab"}, "ba", 1},
      {{"  xab", "  bab"}, "bab", 1},
      {{"  xab", "  bab"}, "xa", 0},
      {{" ab", "bb"}, "b", 1},  // a line without the indent is read at the same place
  };
  for_each_row(rows, [&](const type_row& row) {
    EXPECT_EQ(run(row.lines, (std::string(row.input) + "{Enter}").c_str()), row.chosen);
  });
}

TEST_F(PickListTest, TypedLineIsBroughtIntoView) {
  static const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  std::vector<std::string> texts;
  for (char letter : letters) texts.push_back(std::string(1, letter) + " item");
  std::vector<const char*> lines;
  for (const std::string& text : texts) lines.push_back(text.c_str());
  EXPECT_EQ(run(lines, "z{Enter}"), 25);
  EXPECT_EQ(text_at(10, 5, 6), "q item");  // first = min(25 - 5, 26 - 10) = 16
  // The list starts at min(12 - 5, 16) = 7, which puts "h item" on top and the chosen line five
  // rows below it.
  EXPECT_EQ(run(lines, "m{Enter}"), 12);
  EXPECT_EQ(text_at(10, 5, 6), "h item");
}

}  // namespace
