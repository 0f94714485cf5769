// The installer's stored screens as the build generates them: the texts, the
// attributes and the frames of every box at the places the installer uses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "installer_screens_test_screens.h"

namespace {

// A cell takes two bytes, the character first and its attribute after it, in rows of 80 cells. The
// view borrows the generated array and keeps its size only to check offsets.
struct image_view {
  const uint8_t* cells;
  std::size_t size;

  uint8_t character(int column, int row) const { return cells[offset(column, row)]; }
  uint8_t attribute(int column, int row) const { return cells[offset(column, row) + 1]; }
  // Columns and rows count from 0: column 2 of row 6 is cell 482, so its character is at byte 964
  // and its attribute at 965. A column past 79 is not refused but runs on into the next row.
  std::size_t offset(int column, int row) const {
    std::size_t at = (static_cast<std::size_t>(row) * 80 + column) * 2;
    // at + 1 is the attribute byte, so a cell passes only when both its bytes lie inside the
    // image.
    EXPECT_LT(at + 1, size) << "column " << column << " row " << row;
    return at;
  }
  // The length may run over the end of a row, since the cells of consecutive rows are adjacent.
  // Reading 2000 cells from column 0, row 0 therefore gives a whole screen as one string.
  std::string text(int column, int row, std::size_t length) const {
    std::string result;
    for (std::size_t i = 0; i < length; ++i) result += static_cast<char>(character(column + static_cast<int>(i), row));
    return result;
  }
};

const image_view credits{credits_screen, credits_screen_size};
const image_view dialog{dialog_sheet, dialog_sheet_size};
const image_view title{title_sheet, title_sheet_size};
// The panel's frame is only 64 columns wide, yet it is read with the same step of 80 cells a row
// as the full screens.
const image_view panel{update_choice_panel, update_choice_panel_size};
const image_view warning{warning_screen, warning_screen_size};
const image_view notes{release_notes_frame, release_notes_frame_size};

// Compares just as many cells as the text has characters. What follows in the row is not looked
// at, and an empty text compares nothing.
void expect_text(const image_view& image, int column, int row, const std::string& text) {
  EXPECT_EQ(image.text(column, row, text.size()), text) << "at column " << column << " row " << row;
}

// The four bounds are inclusive. The ASSERT ends this helper at the first wrong cell, so a wrong
// area gives one failure instead of hundreds, and the calling test still goes on.
void expect_attribute(const image_view& image, int left, int top, int right, int bottom, uint8_t attribute) {
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      ASSERT_EQ(image.attribute(column, row), attribute) << "at column " << column << " row " << row;
    }
  }
}

// Blank means the character 0x20 itself. The hard blank 0xFF looks the same on the screen but
// fails here.
void expect_blank(const image_view& image, int left, int top, int right, int bottom) {
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      ASSERT_EQ(image.character(column, row), ' ') << "at column " << column << " row " << row;
    }
  }
}

struct frame_glyphs {
  uint8_t top_left, top, top_right, side, bottom_left, bottom, bottom_right;
};
// Codes of the PC character set (code page 437): 0xDB is a full block, 0xDF its upper half and
// 0xDC its lower half.
constexpr frame_glyphs half_blocks{0xDB, 0xDF, 0xDB, 0xDB, 0xDB, 0xDC, 0xDB};
constexpr frame_glyphs double_lines{0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xCD, 0xBC};

// A frame on the rectangle's edge; with captions, the middle of the top and
// bottom edges is left for them.
void expect_frame(const image_view& image, int left, int top, int right, int bottom, const frame_glyphs& glyphs,
                  bool captions = false) {
  EXPECT_EQ(image.character(left, top), glyphs.top_left);
  EXPECT_EQ(image.character(right, top), glyphs.top_right);
  EXPECT_EQ(image.character(left, bottom), glyphs.bottom_left);
  EXPECT_EQ(image.character(right, bottom), glyphs.bottom_right);
  // The corners were compared above, so the edges run from left + 1 to right - 1.
  for (int column = left + 1; column < right; ++column) {
    // On a frame from column 0 to 79 this skips columns 11 to 68, so the ten cells next to each
    // corner are still compared.
    if (captions && column > left + 10 && column < right - 10) continue;
    EXPECT_EQ(image.character(column, top), glyphs.top) << "top, column " << column;
    EXPECT_EQ(image.character(column, bottom), glyphs.bottom) << "bottom, column " << column;
  }
  for (int row = top + 1; row < bottom; ++row) {
    EXPECT_EQ(image.character(left, row), glyphs.side) << "left side, row " << row;
    EXPECT_EQ(image.character(right, row), glyphs.side) << "right side, row " << row;
  }
}

TEST(InstallerScreens, SizesAreWholeScreensAndThePanel) {
  // A text screen of 80 by 25 cells at two bytes a cell is 4000 bytes.
  for (std::size_t size : {credits_screen_size, dialog_sheet_size, title_sheet_size, warning_screen_size,
                           release_notes_frame_size}) {
    EXPECT_EQ(size, 4000u);
  }
  EXPECT_EQ(update_choice_panel_columns, 64);
  EXPECT_EQ(update_choice_panel_rows, 21);
}

TEST(InstallerScreens, SourceAndDestinationBoxes) {
  expect_frame(dialog, 0, 5, 47, 8, half_blocks);
  expect_text(dialog, 2, 6, "Enter drive letter and path to install from:");
  expect_frame(dialog, 0, 10, 47, 13, half_blocks);
  expect_text(dialog, 2, 11, "Enter drive letter and path to install to:");
  // the fields start at column 2, row 2 of each box: green, and empty
  for (int row : {7, 12}) {
    // The high four bits of an attribute are the background and the low four the foreground, so
    // 0x2F is bright white on green.
    expect_attribute(dialog, 2, row, 46, row, 0x2F);
    expect_blank(dialog, 2, row, 46, row);
  }
}

TEST(InstallerScreens, AcceptHint) {
  expect_frame(dialog, 34, 1, 79, 3, half_blocks);
  expect_attribute(dialog, 34, 1, 79, 3, 0x1F);
  // 0x11, 0xC4 and 0xD9 are a left-pointing triangle, a line and a corner, which together draw the
  // bent arrow of the Enter key.
  std::string hint = "Hit \x11\xC4\xD9 to accept, or ESC to exit";
  // The 44 cells are columns 35 to 78, the inside of the frame. The hint is searched for there, so
  // its exact column is left open.
  std::string row = dialog.text(35, 2, 44);
  ASSERT_NE(row.find(hint), std::string::npos) << row;
}

TEST(InstallerScreens, DiskRequestLeavesTheNumberAndDriveToBePrinted) {
  expect_frame(dialog, 48, 5, 79, 11, half_blocks);
  expect_attribute(dialog, 48, 5, 79, 11, 0x3F);
  // the disk number goes over the '#' (box column 25, row 1), the drive over the 'X' (19, 2)
  expect_text(dialog, 48 + 25 - 19, 6, "Please insert disk #");
  // The 'X' has index 9 in this text, so the text starts at column 58 and the 'X' falls on column
  // 67, which is box column 19. The '#' above is placed the same way, with index 19.
  expect_text(dialog, 48 + 19 - 9, 7, "in drive X:");
  // The '|' keeps a phrase from being found across the end of one row and the start of the next.
  std::string rows = dialog.text(49, 9, 30) + "|" + dialog.text(49, 10, 30);
  EXPECT_NE(rows.find("Press any key when ready"), std::string::npos) << rows;
  EXPECT_NE(rows.find("or ESC to exit"), std::string::npos) << rows;
}

TEST(InstallerScreens, NoSpaceBox) {
  expect_frame(dialog, 0, 15, 47, 24, half_blocks);
  expect_attribute(dialog, 0, 15, 47, 24, 0x4F);
  const char* lines[] = {"Sorry, there is not enough space to copy", "this software to your destination drive.",
                         "x bytes are needed, but only y",            "are available.",
                         "",                                          "Hit ESC to terminate this installation,",
                         "or any other key to re-enter the drive",    "and path to install it to..."};
  // The eight lines fill rows 16 to 23, between the frame's edges at 15 and 24. The fifth is empty
  // and so compares nothing, which is why row 20 gets its own blank check below.
  for (int i = 0; i < 8; ++i) expect_text(dialog, 3, 16 + i, lines[i]);
  expect_blank(dialog, 3, 20, 46, 20);
}

TEST(InstallerScreens, ProgressBox) {
  expect_frame(dialog, 48, 12, 79, 19, half_blocks);
  expect_text(dialog, 48 + 3, 14, "Checking destination...");
  EXPECT_EQ(dialog.attribute(48 + 3, 14), 0x1F);
  // the bar: 24 cells from box column 4, row 5, a left half block in its first cell
  EXPECT_EQ(dialog.character(48 + 4, 17), 0xDD);
  // The bar's 24 cells are columns 52 to 75. They have the bar's attribute from the start,
  // although only the first holds a visible character.
  expect_attribute(dialog, 48 + 4, 17, 48 + 27, 17, 0x1A);
  expect_blank(dialog, 48 + 5, 17, 48 + 27, 17);
  // The vertical lines stand directly outside the bar, at columns 51 and 76, so a full bar does
  // not touch them.
  EXPECT_EQ(dialog.character(48 + 3, 17), 0xB3);
  EXPECT_EQ(dialog.character(48 + 28, 17), 0xB3);
  // the percentage is printed with "%3d" at box column 11, row 6, just before "% done"
  expect_text(dialog, 48 + 11, 18, "  0% done ");
  // The corners of the thin inner frame around the bar. The percentage sits in its bottom line, on
  // row 18.
  EXPECT_EQ(dialog.character(48 + 3, 16), 0xDA);
  EXPECT_EQ(dialog.character(48 + 3, 18), 0xC0);
  EXPECT_EQ(dialog.character(48 + 28, 18), 0xD9);
  EXPECT_EQ(dialog.character(48 + 4, 18), 0xC4);
  // No cell of the box, frame included, may have an attribute other than these three, all on the
  // same blue background.
  for (int row = 12; row <= 19; ++row) {
    for (int column = 48; column <= 79; ++column) {
      uint8_t attribute = dialog.attribute(column, row);
      EXPECT_TRUE(attribute == 0x1F || attribute == 0x1E || attribute == 0x1A) << column << "," << row;
    }
  }
}

TEST(InstallerScreens, StartBoxHasItsTwoHardBlanks) {
  expect_frame(title, 27, 13, 77, 16, double_lines);
  expect_attribute(title, 27, 13, 77, 16, 0x5F);
  // 0xFF shows as a blank but is a different code from the space. The 't' after it is no hex
  // digit, so the escape ends where it should.
  std::string text = "Press ENTER\xFFto start, ESCAPE\xFFto stop";
  std::string row = title.text(28, 14, 49) + title.text(28, 15, 49);
  EXPECT_NE(row.find(text), std::string::npos) << row;
}

TEST(InstallerScreens, TitleBoxNamesTheProduct) {
  expect_frame(title, 0, 0, 70, 3, double_lines);
  std::string rows = title.text(1, 1, 69) + title.text(1, 2, 69);
  EXPECT_NE(rows.find("QELVO"), std::string::npos) << rows;
  // 2000 cells are the whole 80 by 25 screen, so the name may stand anywhere on it.
  EXPECT_NE(credits.text(0, 0, 2000).find("QELVO"), std::string::npos);
}

// The panel is shown at column 7, row 2; the installer prints the language
// name (at most 15 characters) and the texts after it into these places.
TEST(InstallerScreens, UpdatePanelKeepsThePrintedPlacesFree) {
  expect_frame(panel, 0, 0, 63, 20, double_lines);
  struct place {
    int column, row, length;
  } places[] = {{23, 5, 15 + 13}, {9, 8, 15 + 39}, {54, 12, 15}, {53, 14, 15}, {11, 19, 56}, {11, 20, 56}, {11, 21, 56}};
  for (const place& at : places) {
    // The places are screen positions, so the panel's own position is taken off: {23, 5, 28}
    // becomes panel columns 16 to 43 on row 3.
    expect_blank(panel, at.column - 7, at.row - 2, at.column - 7 + at.length - 1, at.row - 2);
    expect_attribute(panel, at.column - 7, at.row - 2, at.column - 7 + at.length - 1, at.row - 2, 0x3F);
  }
  EXPECT_NE(panel.text(1, 3, 20).find("How to update "), std::string::npos);
  // The name is printed from panel column 16. Column 15 must be a space and column 14 the last
  // letter before it, so exactly one space separates the two.
  EXPECT_EQ(panel.character(23 - 7 - 1, 5 - 2), ' ');
  EXPECT_NE(panel.character(23 - 7 - 2, 5 - 2), ' ');
}

TEST(InstallerScreens, WarningScreenRows) {
  expect_frame(warning, 0, 0, 79, 24, half_blocks);
  expect_attribute(warning, 0, 0, 79, 0, 0x1B);
  expect_attribute(warning, 0, 24, 79, 24, 0x1B);
  expect_attribute(warning, 0, 1, 0, 23, 0x1B);
  expect_attribute(warning, 79, 1, 79, 23, 0x1B);
  expect_text(warning, 36, 2, "WARNING!");
  expect_attribute(warning, 36, 2, 43, 2, 0x9E);
  // Screen row and the text that starts there at column 2. Rows absent from the list are not
  // compared by this loop.
  const std::pair<int, const char*> rows[] = {
      {4, "You should be aware that since"},
      {5, "choosing to update only the newest text blocks which have"},
      {6, "versions, you'll be creating a mixture of old and new RIP scenes on your"},
      {7, "system.  Since order and context are important in RIP, having such a mix of"},
      {8, "old and new scenes could possibly cause confusing displays on your BBS."},
      {10, "If you don't have RIPaint, you should choose UPDATE ALL!  If you choose"},
      {11, "UPDATE NEW, and there are any conflicts between the old and new text"},
      {12, "blocks, the only way you'll be able to resolve them will by re-installing."},
      {13, "Therefore, you should answer NO at the prompt below (or hit ESC) to return"},
      {14, "to the previous screen, and select UPDATE ALL."},
      {16, "If you do have RIPaint, and you've customized your"},
      {17, "blocks and you don't want to lose your changes, answer YES at the prompt"},
      {18, "below.  If there have been extensive changes in the text blocks, you may"},
      {19, "have to edit them in VEL with RIPaint to resolve any conflicts."},
      {21, "Update only new"},
  };
  for (const auto& [row, text] : rows) {
    expect_text(warning, 2, row, text);
    // Only the first cell of the row is looked at. Row 11 begins with the highlighted words
    // "UPDATE NEW,", the others with plain text.
    EXPECT_EQ(warning.attribute(2, row), row == 11 ? 0x1E : 0x1F) << "row " << row;
  }
  // "UPDATE ALL!" starts at index 45 of row 10's text and is 11 characters long, which gives
  // columns 47 to 57.
  expect_attribute(warning, 2 + 45, 10, 2 + 55, 10, 0x1E);  // "UPDATE ALL!"
  // rows 4, 5, 16 and 21 are completed from columns 33, 60, 53 and 18 on
  expect_blank(warning, 32, 4, 78, 4);
  // The stored text of row 5 has 57 characters and ends at column 58. Column 59 is the space
  // before the part added at column 60.
  expect_blank(warning, 59, 5, 78, 5);
  expect_blank(warning, 52, 16, 78, 16);
  expect_blank(warning, 17, 21, 78, 21);
  expect_attribute(warning, 1, 1, 78, 1, 0x1F);
}

// A caption in the middle of an edge: as many frame cells on its left as on
// its right, give or take one.
void expect_caption_in_middle(const image_view& image, int row, const std::string& caption) {
  std::string edge = image.text(0, row, 80);
  std::size_t at = edge.find(caption);
  // Without this stop, a caption that is not found would put npos into the sums below.
  ASSERT_NE(at, std::string::npos) << "row " << row;
  // " Release Notes " has 15 characters. Found at column 32, it leaves 32 cells on the left and 33
  // on the right, and with an odd length the two cannot be equal.
  int left = static_cast<int>(at), right = 80 - static_cast<int>(at + caption.size());
  EXPECT_LE(std::abs(left - right), 1) << "row " << row;
}

TEST(InstallerScreens, ReleaseNotesFrame) {
  expect_frame(notes, 0, 0, 79, 24, double_lines, true);
  expect_attribute(notes, 0, 0, 79, 24, 0x1F);
  expect_blank(notes, 1, 1, 78, 23);
  expect_caption_in_middle(notes, 0, " Release Notes ");
  expect_caption_in_middle(notes, 24, " cursor \x1E\x1F to scroll, ESC to exit ");
}

}  // namespace
