// The terminal writer: changed runs of cells, cursor moves, SGR changes, the
// cursor shape, code page 437 glyphs in UTF-8.
#include "platform/pc/terminal_writer.h"

#include <cstdio>
#include <cstring>

#include "platform/pc/cp437.h"

namespace {

// Unchanged cells shorter than this between two changed ones are sent again:
// that is cheaper than a cursor move (at least 6 bytes).
constexpr int gap_worth_jumping = 4;

// PC colour bits are blue 1, green 2, red 4; ANSI counts red 1, green 2, blue 4.
int ansi_color(int pc_color) { return ((pc_color & 1) << 2) | (pc_color & 2) | ((pc_color & 4) >> 2); }

// Rows and columns are 0-based here but 1-based in the sequence, so 0,0 is sent as 1;1.
void append_cursor_move(int row, int column, std::string& out) {
  char text[32];
  std::snprintf(text, sizeof text, "\x1b[%d;%dH", row + 1, column + 1);
  out += text;
}

// The shape goes out before the show sequence, so a cursor that was hidden appears with its new
// shape already set.
void append_cursor_shape(terminal_cursor cursor, const terminal_options& options, std::string& out) {
  if (cursor == terminal_cursor::hidden) {
    out += "\x1b[?25l";
    return;
  }
  if (options.linux_console) {
    out += cursor == terminal_cursor::underline ? "\x1b[?2c" : "\x1b[?4c";  // underline, lower half
  } else {
    out += cursor == terminal_cursor::underline ? "\x1b[4 q" : "\x1b[2 q";  // steady underline, block
  }
  out += "\x1b[?25h";
}

// The index counts cells, not bytes: each cell is a character byte followed by its attribute byte,
// and a change in either counts.
bool cell_differs(const uint8_t* a, const uint8_t* b, int cell) {
  return a[cell * 2] != b[cell * 2] || a[cell * 2 + 1] != b[cell * 2 + 1];
}

}  // namespace

// No real row, column or attribute equals -1, so the first comparisons against this view force a
// cursor move and an SGR sequence.
terminal_view unknown_terminal_view() {
  terminal_view view{};
  view.cells_known = false;
  view.row = -1;
  view.column = -1;
  view.attribute = -1;
  view.cursor_known = false;
  return view;
}

// In mode 3 a cell has 8 lines: type 6/7 is 2 lines high, 2 * 4 <= 8, so an underline; 0/7 is 8
// high, so a block. An end line above the start line counts as the full cell height. Bit 0x20 of
// the start line, or a position off the screen, hides the cursor.
terminal_cursor cursor_for(const terminal_target& target) {
  const bool on_screen = target.cursor_row < pc_screen_rows && target.cursor_column < pc_screen_columns;
  if ((target.cursor_start_line & 0x20) != 0 || !on_screen) return terminal_cursor::hidden;
  const int cell_lines = target.video_mode == 7 ? 14 : 8;
  const int start = target.cursor_start_line & 0x1F;
  const int height = target.cursor_end_line >= start ? target.cursor_end_line - start + 1 : cell_lines;
  return height * 4 <= cell_lines ? terminal_cursor::underline : terminal_cursor::block;
}

// The leading 0 resets bold and blink left by the previous attribute, so each sequence stands on
// its own. Attribute 0x1E gives 0;93;44 with sixteen colours and 0;1;33;44 without.
std::string sgr_for_attribute(uint8_t attribute, const terminal_options& options) {
  const int foreground = ansi_color(attribute & 7);
  const int background = ansi_color((attribute >> 4) & 7);
  const bool bright = (attribute & 0x08) != 0;
  char text[32];
  if (options.sixteen_colors) {
    std::snprintf(text, sizeof text, "\x1b[0;%d;%d%sm", (bright ? 90 : 30) + foreground, 40 + background,
                  (attribute & 0x80) ? ";5" : "");
  } else {
    std::snprintf(text, sizeof text, "\x1b[0;%s%d;%d%sm", bright ? "1;" : "", 30 + foreground, 40 + background,
                  (attribute & 0x80) ? ";5" : "");
  }
  return text;
}

void encode_screen_changes(const terminal_target& target, const terminal_options& options, terminal_view& view,
                           std::string& out) {
  for (int row = 0; row < pc_screen_rows; ++row) {
    const int first_cell = row * pc_screen_columns;
    int column = 0;
    while (column < pc_screen_columns) {
      if (view.cells_known && !cell_differs(target.cells, view.cells, first_cell + column)) {
        ++column;
        continue;
      }
      // A run: changed cells, with short unchanged gaps taken along.
      int run_end = column + 1;
      int last_changed = column;
      // With a change at column 10, one at 14 still joins the run (three unchanged cells are
      // resent), while one at 15 starts a new run.
      while (run_end < pc_screen_columns && run_end - last_changed <= gap_worth_jumping) {
        if (!view.cells_known || cell_differs(target.cells, view.cells, first_cell + run_end)) last_changed = run_end;
        ++run_end;
      }
      if (view.row != row || view.column != column) append_cursor_move(row, column, out);
      // Stops at the last changed cell, so unchanged cells scanned after it are not sent.
      for (int at = column; at <= last_changed; ++at) {
        const uint8_t* cell = target.cells + (first_cell + at) * 2;
        if (view.attribute != cell[1]) {
          out += sgr_for_attribute(cell[1], options);
          view.attribute = cell[1];
        }
        char glyph[utf8_glyph_capacity];
        out.append(glyph, static_cast<std::size_t>(cp437_glyph_utf8(cell[0], glyph)));
      }
      view.row = row;
      // After the last column the terminal waits to wrap; its column is not to be trusted.
      view.column = last_changed + 1 < pc_screen_columns ? last_changed + 1 : -1;
      column = last_changed + 1;
    }
  }
  // Must wait until all rows are done: the loops above compare with the old cells, and setting
  // cells_known earlier would make them skip cells never sent.
  std::memcpy(view.cells, target.cells, sizeof view.cells);
  view.cells_known = true;

  const terminal_cursor cursor = cursor_for(target);
  const bool shape_changed = !view.cursor_known || view.cursor != cursor;
  // Drawing leaves the terminal's cursor after the last run, so it is moved back to the BIOS
  // position, but only when it will be visible.
  if (cursor != terminal_cursor::hidden && (view.row != target.cursor_row || view.column != target.cursor_column)) {
    append_cursor_move(target.cursor_row, target.cursor_column, out);
    view.row = target.cursor_row;
    view.column = target.cursor_column;
  }
  if (shape_changed) append_cursor_shape(cursor, options, out);
  view.cursor = cursor;
  view.cursor_known = true;
}
