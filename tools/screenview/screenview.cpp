// screenview: a look at the screen library on a real terminal. It paints a box
// with the opening animation and its shadow, runs a path field and a selection
// list in it, and shows an ANSI-coloured text in a window. PC_VIDEO_MODE=7
// shows the monochrome cursor lines; --monochrome, or any argument, turns on
// the monochrome colour mapping.
#include <cstdint>
#include <cstring>

#include "command_line/command_line.h"
#include "platform/pc/pc.h"
#include "textui/image.h"
#include "textui/keyboard.h"
#include "textui/screen.h"

namespace {

// At 12,3 the box covers columns 12 to 67 and rows 3 to 19; the window in show_ansi_text, 14 to 65
// by 14 to 18, has to stay inside that.
constexpr int box_width = 56, box_height = 17;  // the test box, painted at 12,3

// A cell is two bytes, character then attribute, and rows are a full screen width apart whatever
// the width of the picture. The caller keeps column and row inside the buffer.
void put(uint8_t* cells, int column, int row, uint8_t character, uint8_t attribute) {
  cells[(row * pc_screen_columns + column) * 2] = character;
  cells[(row * pc_screen_columns + column) * 2 + 1] = attribute;
}

void put_text(uint8_t* cells, int column, int row, const char* text, uint8_t attribute) {
  for (int i = 0; text[i] != '\0'; ++i) put(cells, column + i, row, static_cast<uint8_t>(text[i]), attribute);
}

// The box as a stored image would hold it: half-block frame, a title, blanks.
void build_box(uint8_t* image) {
  for (int row = 0; row < box_height; ++row) {
    for (int column = 0; column < box_width; ++column) {
      uint8_t glyph = ' ';
      // The side columns are tested first, so the corners get the full block 0xDB and not a half
      // block.
      if (column == 0 || column == box_width - 1) glyph = 0xDB;
      else if (row == 0) glyph = 0xDF;
      else if (row == box_height - 1) glyph = 0xDC;
      put(image, column, row, glyph, glyph == ' ' ? 0x1F : 0x19);
    }
  }
  // Written after the fill, which would blank it. A hexadecimal escape swallows every hex digit
  // after it, so each one here is followed by a space, another escape or the end of the string.
  put_text(image, 3, 1, "Screen library check \x10 glyphs \xB0\xB1\xB2 \xC9\xCD\xBB \x1E\x1F \x11", 0x1E);
  put_text(image, 3, 3, "Path:", 0x1F);
  put_text(image, 3, 5, "Choose one (arrows, PgUp, PgDn, type-ahead):", 0x1F);
}

void paint_background() {
  uint8_t* screen = screen_memory();
  for (int row = 0; row < pc_screen_rows; ++row) {
    for (int column = 0; column < pc_screen_columns; ++column) put(screen, column, row, 0xB1, 0x17);
  }
  put_text(screen, 0, 24, " ESC leaves a prompt; Enter goes on.                                            ", 0x70);
}

// Returns 1 to accept a key and 0 to refuse it; filename_char_ok is asked only about keys other
// than the colon and backslash.
int path_char(int key, char* text) { return key == ':' || key == '\\' || filename_char_ok(key, text) ? 1 : 0; }

// main passes the count 8 to pick_list and indexes this array with the result, so the two must
// change together.
const char* const choices[] = {" UPDATE ALL  - every text of the language", " UPDATE NEW  - only new texts",
                               " Keep everything", " Quit", " Another line", " And another", " Seventh line",
                               " Eighth line"};

void show_ansi_text() {
  screen_set_window(14, 14, 65, 18, true);
  screen_set_ansi(true);
  screen_goto(14, 14);
  screen_print("\x1b[0;1;37;44m\x1b[2J\x1b[1;33mRelease notes\x1b[0;37;44m in a window, scrolling:\n");
  const char* colors[] = {"31", "32", "33", "34", "35", "36", "37"};
  for (int line = 0; line < 9; ++line) {
    screen_print("\x1b[1;%sm line %d\x1b[0;37;44m of text, \x1b[5mblinking\x1b[0;37;44m and \x1b[7mreverse\x1b[0;37;44m\n",
                 colors[line % 7], line + 1);
    pc_delay_ms(150);
  }
  screen_print("\x1b[1;32mPress a key to end.");
  read_key();
  screen_set_ansi(false);
}

enum option_key { monochrome_option };
constexpr program_option options[] = {{monochrome_option, "monochrome", 0, nullptr}};

constexpr program_description screenview_program = {
    .name = "screenview",
    .usage = "[--monochrome] [ARGUMENT...]",
    .summary =
        "A look at the screen library on a real terminal: a box with the opening\n"
        "animation and its shadow, a path field and a selection list in it, and an\n"
        "ANSI-coloured text in a window. PC_VIDEO_MODE=7 shows the monochrome cursor\n"
        "lines. --monochrome, or any argument, as for the installer, turns on the\n"
        "monochrome colour mapping.\n",
    .options_help = "      --monochrome      the monochrome colour mapping\n",
    .epilogue =
        "Exit status:\n"
        "  0  done, or ESC in the field\n"
        "  2  a wrong option\n",
    .options = options,
};

}  // namespace

int main(int argc, char** argv) {
  command_line given;
  const int status = read_command_line(screenview_program, argc, argv, given);
  if (status != command_line_accepted) return status;
  // Set before anything is painted.
  if (!given.options.empty() || !given.operands.empty()) color_display = false;
  paint_background();
  // A whole screen in size because build_box uses the screen's row spacing, though the box is only
  // 56 cells wide.
  static uint8_t box[pc_screen_bytes];
  build_box(box);
  show_image_at(box, 0, 0, box_width - 1, box_height - 1, 12, 3);

  // Room for 44 characters and the terminating zero.
  char path[45] = "C:\\DRUMO";
  if (edit_field(9, 3, sizeof path, path, path_char, field_upper | field_relative) == 0) return 0;
  screen_print_at(3, 4, "Accepted: %-40s", path);

  pick_list_normal = 0x3F;
  const int16_t chosen = pick_list(8, choices, 3, 6, 46, 9, true);
  screen_set_color(0x1E);
  // Both formats take one string, so the ESC case passes an empty one; a negative chosen never
  // reaches the array. A result of 3 shows " Quit".
  screen_print_at(3, 11, chosen < 0 ? "List left with ESC.%s" : "Chosen: %s", chosen < 0 ? "" : choices[chosen]);

  show_ansi_text();
  screen_set_color(0x07);
  screen_goto(0, 24);
  return 0;
}
