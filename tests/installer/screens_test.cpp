// The release notes' line index, the monochrome images and the keys left in
// the keyboard buffer.
#include <string>

#include "installer/finish.h"
#include "installer/release_notes.h"
#include "installer/stored_screens.h"
#include "tests/common/table.h"
#include "tests/installer/steps_fixture.h"

using testing_support::for_each_row;
using testing_support::write_file;

namespace {

// Drives notes_line, show_release_notes, to_monochrome and stuff_keyboard in process and checks
// what they leave in the shared installer state, the screen memory and the BIOS keyboard words.
// The Notes tests write a text to the C drive folder, open it through DOS and set
// installer.notes.last_line to -1 before the first notes_line call on the new file. The other two
// fixtures are steps_fixture under another name, so each test begins with a reset PC and a fresh
// installer state.
class Notes : public installer_testing::steps_fixture {
 protected:
  dos_file_handle open_notes(const std::string& text) {
    write_file(c_drive() / "N.RLN", text);
    return dos_file_handle(dos_fopen("N.RLN", "rb"));
  }
  // Every line notes_line gives, as "text" or "-" for nothing, up to line n.
  std::string lines_up_to(dos_file* file, int16_t last) {
    std::string seen;
    for (int16_t n = 0; n <= last; ++n) {
      const char* line = notes_line(file, n);
      seen += line != nullptr ? std::string(line) : std::string("-");
      seen += "|";
    }
    return seen;
  }
};

TEST_F(Notes, LinesAsTheViewerCountsThem) {
  struct row {
    std::string input;
    std::string lines;  // lines 0 to 4
    int16_t line_count;  // once the whole file is indexed
  };
  const row rows[] = {
      {"one\r\ntwo\r\n", "one|two||-|-|", 3},            // the position after the last line is one more line
      {"one\r\ntwo", "one|two||-|-|", 3},
      {"one\r\n\x1A\r\nlost\r\n", "one|-|-|-|-|", 1},    // a Ctrl-Z line ends the notes and is no line
      {"one\r\nhidden\x1A\r\nthree\r\n", "one|-|three||-|", 4},  // a Ctrl-Z at its end hides a line
      {"", "-|-|-|-|-|", 0},
  };
  for_each_row(rows, [&](const row& r) {
    // Frees the line table of the row before and clears its counts, which would otherwise be taken
    // for this row's file.
    release_state();
    dos_file_handle file = open_notes(r.input);
    installer.notes.last_line = -1;
    EXPECT_EQ(lines_up_to(file.get(), 4), r.lines);
    // No text here has that many lines, so asking for the highest int16_t line drives the index to
    // the end of the file and line_count is final.
    notes_line(file.get(), 32767);
    EXPECT_EQ(installer.notes.line_count, r.line_count);
  });
}

TEST_F(Notes, ALongLineCountsAsPiecesOf120) {
  dos_file_handle file = open_notes(std::string(200, 'a') + "\r\nnext\r\n");
  installer.notes.last_line = -1;
  EXPECT_EQ(std::string(notes_line(file.get(), 0)), std::string(120, 'a'));
  EXPECT_EQ(std::string(notes_line(file.get(), 1)), std::string(80, 'a'));
  EXPECT_EQ(std::string(notes_line(file.get(), 2)), "next");
  EXPECT_EQ(std::string(notes_line(file.get(), 0)), std::string(120, 'a'));  // read again through its offset
}

TEST_F(Notes, TheTableGrowsByOneHundredEntries) {
  std::string text;
  for (int line = 0; line < 250; ++line) text += "line " + std::to_string(line) + "\r\n";
  dos_file_handle file = open_notes(text);
  installer.notes.last_line = -1;
  EXPECT_STREQ(notes_line(file.get(), 5), "line 5");
  EXPECT_EQ(installer.notes.table_capacity, 100);
  EXPECT_STREQ(notes_line(file.get(), 249), "line 249");
  EXPECT_EQ(installer.notes.table_capacity, 300);
  // Going back to a line indexed before the last growth shows that the older entries were kept.
  EXPECT_STREQ(notes_line(file.get(), 120), "line 120");
}

TEST_F(Notes, AnEmptyNotesNameOrAMissingFileShowsNothing) {
  const std::string before(reinterpret_cast<const char*>(screen_memory()), pc_screen_bytes);
  show_release_notes();
  std::snprintf(installer.notes_file_name, notes_file_name_size, "MISSING.RLN");
  show_release_notes();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(screen_memory()), pc_screen_bytes), before);
  // No wait for a key means that neither call stopped for the user.
  EXPECT_EQ(pc_headless_key_waits(), 0);
}

using Monochrome = installer_testing::steps_fixture;

TEST_F(Monochrome, DimHalfBlocksBecomeBlanksAndColoursGrey) {
  struct row {
    std::string input;
    uint8_t character, attribute;
    uint8_t mono_character, mono_attribute;
  };
  const row rows[] = {
      {"dim lower half block", 0xDC, 0x17, ' ', 0x07},
      {"dim upper half block", 0xDF, 0x4E & 0x77, ' ', 0x07},
      {"bright half block stays", 0xDF, 0x1E, 0xDF, 0x0F},
      {"full block stays", 0xDB, 0x1B, 0xDB, 0x0F},
      {"blink kept", 'A', 0x9E, 'A', 0x8F},
      {"grey background: reverse", 'B', 0x70, 'B', 0x70},
      {"white background: reverse", 'C', 0xF1, 'C', 0x70},
  };
  for_each_row(rows, [](const row& r) {
    uint8_t image[pc_screen_bytes] = {};
    image[0] = r.character;
    image[1] = r.attribute;
    color_display = true;
    to_monochrome(image);
    // In colour the image must stay as it is, so the second call below starts from the same bytes.
    EXPECT_EQ(image[0], r.character);
    color_display = false;
    to_monochrome(image);
    EXPECT_EQ(image[0], r.mono_character);
    // Blink (0x80) and brightness (0x08) are kept and the colour becomes 7: 0x9E gives 0x8F. On a
    // grey or white background the result is plain 0x70, so 0xF1 loses its top bit.
    EXPECT_EQ(image[1], r.mono_attribute);
    color_display = true;
  });
}

using KeyboardBuffer = installer_testing::steps_fixture;

TEST_F(KeyboardBuffer, TheStartCommandIsLeftAsIfTyped) {
  stuff_keyboard("BBS\r");
  EXPECT_EQ(pc_keyboard_buffer_script(), "BBS{Enter}");
  EXPECT_EQ(pc_keyboard_buffer_keys(), (std::vector<uint16_t>{'B', 'B', 'S', '\r'}));
}

TEST_F(KeyboardBuffer, TheTailWrapsAtTheBufferEndAndAFullBufferTakesNoMore) {
  const uint16_t start = pc_bios_word(pc_bda_keyboard_start);
  const uint16_t end = pc_bios_word(pc_bda_keyboard_end);
  // Equal head and tail mean an empty buffer. Four bytes before the end leave room for two keys:
  // the two Bs go there, S and Enter wrap to the start, and the tail stops at start + 4.
  pc_set_bios_word(pc_bda_keyboard_head, static_cast<uint16_t>(end - 4));
  pc_set_bios_word(pc_bda_keyboard_tail, static_cast<uint16_t>(end - 4));
  stuff_keyboard("BBS\r");
  EXPECT_EQ(pc_keyboard_buffer_script(), "BBS{Enter}");
  EXPECT_EQ(pc_bios_word(pc_bda_keyboard_tail), start + 4);
  stuff_keyboard(std::string(20, 'x').c_str());
  // One two-byte slot stays free, because a tail that caught up with the head would read as empty.
  // The four keys already there count towards the limit.
  EXPECT_EQ(pc_keyboard_buffer_keys().size(), static_cast<size_t>((end - start) / 2 - 1));
}

}  // namespace
