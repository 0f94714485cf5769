// Screen output and windows: the character output with its control characters,
// new line, scrolling, form feed and destructive backspace, the window, the
// colour with its monochrome mapping, the cursor and the cursor-shape stack.
#include "textui/screen.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/pc.h"
#include "textui/ansi.h"
#include "textui/screen_output.h"

bool color_display = true;

namespace {

constexpr screen_library initial_library = {
    {0x07, false, ansi_state::idle, 0, {}, 0, 0, 0, 0x07, 0, 0, 79, 24, true, 0, 24},
    0, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, nullptr, 0, 0,
};

}  // namespace

screen_library screen = initial_library;

namespace {

// The speaker's tone: timer divisor 1792 (about 666 Hz), and as many waiting passes.
constexpr uint16_t beep_divisor = 0x0700;
constexpr int beep_counter_readings = 25;  // readings at most per pass

// Start and end scan lines of each cursor shape, colour adapter and mode 7.
struct cursor_lines {
  uint8_t start, end;
};
constexpr cursor_lines color_cursor_lines[] = {{0x20, 0}, {6, 7}, {4, 7}};
constexpr cursor_lines mono_cursor_lines[] = {{0x20, 0}, {11, 12}, {6, 12}};

uint8_t* cell_at(int row, int column) { return screen_memory() + (row * pc_screen_columns + column) * 2; }

void copy_row_part(int from_row, int to_row, const active_region& region) {
  std::memmove(cell_at(to_row, region.left), cell_at(from_row, region.left),
               static_cast<std::size_t>(region.right - region.left + 1) * 2);
}

void scroll_region_up(const active_region& region) {
  for (int row = region.top; row < region.bottom; ++row) copy_row_part(row + 1, row, region);
  fill_blanks(region.bottom, region.left, region.right);
}

uint16_t read_timer2() {
  const uint8_t low = pc_port_read(0x42);
  const uint8_t high = pc_port_read(0x42);
  return static_cast<uint16_t>(high << 8 | low);
}

// The PC speaker through timer 2: gate and speaker on, the divisor loaded, a
// wait of beep_divisor counter periods, then the speaker bit off (gate kept).
void beep() {
  pc_disable_interrupts();
  pc_port_write(0x61, static_cast<uint8_t>(pc_port_read(0x61) | 0x03));
  pc_enable_interrupts();
  pc_port_write(0x42, beep_divisor & 0xFF);
  pc_port_write(0x42, beep_divisor >> 8);
  for (int pass = 0; pass < beep_divisor; ++pass) {
    uint16_t previous = read_timer2();
    for (int reading = 1; reading < beep_counter_readings; ++reading) {
      const uint16_t value = read_timer2();
      if (value > previous) break;  // the counter reloaded: one period is over
      previous = value;
    }
  }
  pc_port_write(0x61, static_cast<uint8_t>(pc_port_read(0x61) & ~0x02));
}

void backspace() {
  const active_region region = output_region();
  if (screen.column <= region.left) {
    if (screen.row <= region.top) return;
    screen.row -= 1;
    screen.column = region.right;
  } else {
    screen.column -= 1;
  }
  fill_blanks(screen.row, screen.column, screen.column);
}

void apply_cursor_shape(int16_t shape) {
  if (shape < 0 || shape > cursor_half_block) return;  // no such shape: the cursor stays as it is
  const cursor_lines lines = pc_video_mode() == 7 ? mono_cursor_lines[shape] : color_cursor_lines[shape];
  pc_set_cursor_type(lines.start, lines.end);
}

}  // namespace

active_region window_bounds() {
  const screen_state& state = screen.state;
  active_region bounds;
  bounds.left = std::min<int>(state.window_left, pc_screen_columns - 1);
  bounds.right = std::clamp<int>(state.window_right, bounds.left, pc_screen_columns - 1);
  bounds.top = std::min<int>(state.window_top, pc_screen_rows - 1);
  bounds.bottom = std::clamp<int>(state.window_bottom, bounds.top, pc_screen_rows - 1);
  return bounds;
}

active_region output_region() {
  const active_region window = window_bounds();
  active_region region = window;
  const screen_state& state = screen.state;
  if (state.ansi_on) {
    // A region that lies outside the window, or is upside down, shrinks to one row of it.
    region.top = std::clamp<int>(state.region_top, window.top, window.bottom);
    region.bottom = std::clamp<int>(state.region_bottom, region.top, window.bottom);
  }
  return region;
}

void fill_blanks(int row, int from_column, int to_column) {
  for (int column = from_column; column <= to_column; ++column) {
    uint8_t* cell = cell_at(row, column);
    cell[0] = ' ';
    cell[1] = screen.state.attribute;
  }
}

void scroll_region_down(const active_region& region) {
  for (int row = region.bottom; row > region.top; --row) copy_row_part(row - 1, row, region);
  fill_blanks(region.top, region.left, region.right);
}

void new_line() {
  const active_region region = output_region();
  screen.column = region.left;
  if (screen.row < region.bottom) {
    screen.row += 1;
    return;
  }
  screen.row = region.bottom;
  if (screen.state.window_scrolls) scroll_region_up(region);
}

void form_feed() {
  const active_region region = output_region();
  for (int row = region.top; row <= region.bottom; ++row) fill_blanks(row, region.left, region.right);
  screen.row = region.top;
  screen.column = region.left;
}

void write_plain_cell(uint8_t character) {
  uint8_t* cell = cell_at(screen.row, screen.column);
  cell[0] = character;
  cell[1] = screen.state.attribute;
  // No pending wrap: the last column moves the cursor to the next line at once.
  if (screen.column >= window_bounds().right) {
    new_line();
  } else {
    screen.column += 1;
  }
}

void output_character(uint8_t character) {
  screen_state& state = screen.state;
  if (state.ansi_on && state.parser != ansi_state::idle) {
    ansi_take(state, character);
    return;
  }
  if (state.ansi_on && character == 0x1B) {
    ansi_begin(state);
    return;
  }
  switch (character) {
    case '\n': new_line(); break;
    case 0x07: beep(); break;
    case '\r': screen.column = window_bounds().left; break;
    case '\f': form_feed(); break;
    case '\b': backspace(); break;
    default: write_plain_cell(character); break;
  }
}

uint8_t* screen_memory() {
  screen_library& lib = screen;
  if (lib.memory == nullptr) {
    pc_video_mode();  // 0xB000 in mode 7, else 0xB800: the stand-in has one array for both
    lib.memory = pc_screen_memory();
  }
  return lib.memory;
}

void screen_set_origin(int16_t column, int16_t row) {
  screen.origin_column = column;
  screen.origin_row = row;
}

int16_t screen_origin_column() { return screen.origin_column; }
int16_t screen_origin_row() { return screen.origin_row; }

void screen_set_window(int16_t left, int16_t top, int16_t right, int16_t bottom, bool scroll) {
  screen_state& state = screen.state;
  state.window_left = static_cast<uint8_t>(left);
  state.window_top = static_cast<uint8_t>(top);
  state.window_right = static_cast<uint8_t>(right);
  state.window_bottom = static_cast<uint8_t>(bottom);
  state.window_scrolls = scroll;
}

void screen_goto(int16_t column, int16_t row) {
  pc_set_cursor_position(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
}

int16_t screen_column() {
  uint8_t row = 0, column = 0;
  pc_cursor_position(&row, &column);
  return column;
}

int16_t screen_row() {
  uint8_t row = 0, column = 0;
  pc_cursor_position(&row, &column);
  return row;
}

void screen_set_color(uint8_t attribute) {
  if (!color_display) {
    attribute = (attribute & 0x70) == 0x70 ? 0x70 : static_cast<uint8_t>((attribute & 0x88) | 0x07);
  }
  screen.state.attribute = attribute;
}

void screen_clear_to_eol() {
  const active_region bounds = window_bounds();
  uint8_t row = 0, column = 0;
  pc_cursor_position(&row, &column);
  // A cursor outside the window clears nothing outside it.
  if (row < bounds.top || row > bounds.bottom || column > bounds.right) return;
  fill_blanks(row, std::max<int>(column, bounds.left), bounds.right);
}

void screen_set_ansi(bool on) {
  screen_state& state = screen.state;
  if (on) {
    state.ansi_on = true;
    state.attribute = state.ansi_attribute;
    state.region_top = std::max(state.region_top, state.window_top);
    state.region_bottom = std::min(state.region_bottom, state.window_bottom);
  } else {
    state.ansi_on = false;
    state.ansi_attribute = state.attribute;
  }
}

screen_state screen_save_state() { return screen.state; }

void screen_restore_state(const screen_state& state) { screen.state = state; }

void cursor_shape(int16_t shape) {
  screen_library& lib = screen;
  std::move_backward(lib.shapes, lib.shapes + cursor_shape_depth - 1, lib.shapes + cursor_shape_depth);
  lib.shapes[0] = shape;
  apply_cursor_shape(shape);
}

void cursor_shape_restore() {
  screen_library& lib = screen;
  std::move(lib.shapes + 1, lib.shapes + cursor_shape_depth, lib.shapes);  // the deepest entry stays, twice
  apply_cursor_shape(lib.shapes[0]);
}

int16_t cursor_shape_current() { return screen.shapes[0]; }

void screen_reset_for_test() {
  screen = initial_library;
  color_display = true;
}
