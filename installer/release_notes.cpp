// The release notes viewer.
#include "installer/release_notes.h"

#include <cstdlib>
#include <cstring>

#include "installer/state.h"
#include "installer/stored_screens.h"
#include "support/mem.h"
#include "support/text.h"
#include "textui/keyboard.h"
#include "textui/screen.h"

namespace {

// Pages through a text file by keyboard, learning where lines start only as far as they are asked
// for. show_release_notes turns keys into page redraws or one-line scrolls, and these fetch text
// through notes_line, which extends the offset table when needed and reads one line into a shared
// buffer. The pointer it returns therefore holds only until the next call. Buffer, table and top
// line live in installer.notes, and last_line has to name the line the buffer really holds.
constexpr int16_t table_step = 100;
// The line table is one block of at most 64 KB; a longer file ends there.
constexpr int16_t table_capacity_limit = 0xFFFF / sizeof(int32_t) / table_step * table_step;
constexpr int16_t text_rows = 23;      // rows 1 to 23 inside the frame
constexpr int16_t text_column = 2;
constexpr int16_t page_lines = 22;     // PgUp and PgDn
constexpr int16_t last_possible_line = 32767;
constexpr int row_bytes = pc_screen_columns * 2;

notes_viewer& viewer() { return installer.notes; }

// False when the table cannot grow any more.
bool grow_line_table() {
  notes_viewer& notes = viewer();
  // The limit works out as 65535 / 4 = 16383, rounded down to 16300 entries, so the largest
  // request is 65200 bytes and still fits the 16-bit size.
  if (notes.table_capacity >= table_capacity_limit) return false;
  const auto capacity = static_cast<int16_t>(notes.table_capacity + table_step);
  auto* table = static_cast<int32_t*>(mem_alloc(static_cast<uint16_t>(static_cast<size_t>(capacity) * sizeof(int32_t))));
  if (notes.table_capacity == 0) {
    table[0] = 0;
    notes.line_count = 1;
  } else {
    std::memcpy(table, notes.line_table, static_cast<size_t>(notes.line_count) * sizeof(int32_t));
    std::free(notes.line_table);
  }
  notes.line_table = table;
  notes.table_capacity = capacity;
  return true;
}

// Resetting last_line makes the next notes_line read afresh instead of trusting the buffer.
// Dropping the last line removes the entry whose start was recorded before its Ctrl-Z was seen.
void mark_end(bool drop_last_line) {
  notes_viewer& notes = viewer();
  if (drop_last_line) --notes.line_count;
  notes.end_reached = true;
  notes.last_line = -1;
}

// Reads on from next_offset until line n's start is known or the end is met.
void index_lines_up_to(dos_file* file, int16_t n) {
  notes_viewer& notes = viewer();
  // notes_line moves the file position when it re-reads a line, so indexing must seek back first.
  dos_fseek(file, notes.next_offset, SEEK_SET);
  while (n >= notes.line_count && !notes.end_reached) {
    if (dos_fgets(notes.line_buffer, notes_line_size, file) == nullptr) {
      mark_end(false);
    } else if (notes.line_buffer[0] == ctrl_z) {
      mark_end(true);
    } else if (notes.line_count == notes.table_capacity && !grow_line_table()) {
      mark_end(false);
    } else {
      notes.last_line = static_cast<int16_t>(notes.line_count - 1);
      notes.next_offset = dos_ftell(file);
      notes.line_table[notes.line_count++] = notes.next_offset;
    }
  }
}

void print_line_at_row(const char* line, int16_t row) {
  screen_goto(text_column, row);
  screen_print("%s", line);
  screen_clear_to_eol();
}

void draw_page(dos_file* file, int16_t first) {
  // Rows past the last line are left untouched, so a redraw over old text needs the form feed
  // first.
  for (int16_t row = 0; row < text_rows; ++row) {
    if (const char* line = notes_line(file, static_cast<int16_t>(first + row))) {
      print_line_at_row(line, static_cast<int16_t>(row + 1));
    }
  }
}

void scroll_up(dos_file* file) {
  notes_viewer& notes = viewer();
  const char* line = notes_line(file, static_cast<int16_t>(notes.top - 1));
  if (line == nullptr) return;
  uint8_t* screen = screen_memory();
  // Rows 1 to 22 move to 2 to 23; the ranges overlap, which memmove allows and memcpy does not.
  std::memmove(screen + 2 * row_bytes, screen + 1 * row_bytes, static_cast<size_t>(page_lines) * row_bytes);
  print_line_at_row(line, 1);
  --notes.top;
}

void scroll_down(dos_file* file) {
  notes_viewer& notes = viewer();
  const char* line = notes_line(file, static_cast<int16_t>(notes.top + text_rows));
  if (line == nullptr) return;
  uint8_t* screen = screen_memory();
  std::memmove(screen + 1 * row_bytes, screen + 2 * row_bytes, static_cast<size_t>(page_lines) * row_bytes);
  print_line_at_row(line, text_rows);
  ++notes.top;
}

}  // namespace

const char* notes_line(dos_file* file, int16_t n) {
  notes_viewer& notes = viewer();
  if (n >= notes.line_count && !notes.end_reached) index_lines_up_to(file, n);
  if (n < 0 || n >= notes.line_count) return nullptr;
  if (n != notes.last_line) {
    if (dos_fseek(file, notes.line_table[n], SEEK_SET) != 0 ||
        dos_fgets(notes.line_buffer, notes_line_size, file) == nullptr) {
      std::strcpy(notes.line_buffer, "\n");
    }
    notes.last_line = n;
  }
  size_t length = std::strlen(notes.line_buffer);
  while (length > 0 && (notes.line_buffer[length - 1] == '\n' || notes.line_buffer[length - 1] == '\r')) {
    notes.line_buffer[--length] = '\0';
  }
  if (length > 0 && notes.line_buffer[length - 1] == ctrl_z) return nullptr;
  return notes.line_buffer;
}

void show_release_notes() {
  notes_viewer& notes = viewer();
  if (installer.notes_file_name[0] == '\0') return;
  notes.file.reset(dos_fopen(installer.notes_file_name, "rb"));
  if (!notes.file) return;
  dos_file* file = notes.file.get();
  notes.last_line = -1;

  show_whole_screen(installer.screens.notes_frame);
  screen_set_window(2, 1, 78, 23, false);
  cursor_shape(cursor_hidden);
  screen_set_ansi(true);
  screen_set_color(0x1E);
  draw_page(file, 0);
  notes.top = 0;

  for (;;) {
    switch (read_key()) {
      case key_esc:
        return;
      case key_home:
        screen_print("\f");
        draw_page(file, 0);
        notes.top = 0;
        break;
      case key_end:
        screen_print("\f");
        // This number exceeds the table limit, so the call indexes on to the end and line_count
        // becomes final; with 100 lines top is then 77.
        notes_line(file, last_possible_line);
        notes.top = notes.line_count - text_rows < 0 ? 0 : static_cast<int16_t>(notes.line_count - text_rows);
        draw_page(file, notes.top);
        break;
      case key_up:
        scroll_up(file);
        break;
      case key_down:
        scroll_down(file);
        break;
      case key_page_up:
        for (int16_t step = 0; step < page_lines; ++step) scroll_up(file);
        break;
      case key_page_down:
        for (int16_t step = 0; step < page_lines; ++step) scroll_down(file);
        break;
      default:
        break;
    }
  }
}
