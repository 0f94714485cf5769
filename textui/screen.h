// Screen output and windows: formatted text written straight into the 80x25
// text screen memory inside a window, in the current attribute, with scrolling,
// control characters, the monochrome mapping, the screen origin and the
// cursor-shape stack.
#pragma once

#include <cstdint>

// Parser states of the escape sequences (textui/ansi.h).
enum class ansi_state : uint8_t { idle, escape, bracket, number };

constexpr int ansi_parameter_capacity = 20;  // parameters kept per sequence

// The screen library's whole output state, saved and restored around the
// critical-error box. The cursor position is the BIOS's, not part of it.
struct screen_state {
  uint8_t attribute;              // given to every cell that output writes
  bool ansi_on;                   // escape interpretation
  ansi_state parser;              // where the escape parser is
  int16_t parameter_count;        // n: parameters completed so far
  uint8_t parameters[ansi_parameter_capacity];  // p[0..19], wrapping modulo 256
  uint8_t saved_row;              // ESC [ s keeps the cursor here
  uint8_t saved_column;
  char final_character;           // of the last sequence, as received
  uint8_t ansi_attribute;         // the attribute while escapes are off
  uint8_t window_left;            // the window, inclusive
  uint8_t window_top;
  uint8_t window_right;
  uint8_t window_bottom;
  bool window_scrolls;            // off: new lines on the bottom row stay there
  uint8_t region_top;             // scrolling region of ESC [ r
  uint8_t region_bottom;
};

// Display kind: false maps attributes for a monochrome display.
extern bool color_display;

// Cursor shapes for cursor_shape.
constexpr int16_t cursor_hidden = 0;
constexpr int16_t cursor_underline = 1;
constexpr int16_t cursor_half_block = 2;
constexpr int cursor_shape_depth = 10;  // shapes the stack remembers

// The 80x25 cell array (4000 bytes); the video mode is asked once.
uint8_t* screen_memory();

// Formatted output at the cursor: %d %u %x %X %c %s with "-", width and
// precision, arguments as 16-bit words (pointers for %s). Always 1.
int screen_print(const char* format, ...);
// Moves the cursor to (column, row) plus the origin, then as screen_print.
int screen_print_at(int16_t column, int16_t row, const char* format, ...);

void screen_set_origin(int16_t column, int16_t row);
int16_t screen_origin_column();
int16_t screen_origin_row();
void screen_set_window(int16_t left, int16_t top, int16_t right, int16_t bottom, bool scroll);
void screen_goto(int16_t column, int16_t row);
int16_t screen_column();
int16_t screen_row();
void screen_set_color(uint8_t attribute);
void screen_clear_to_eol();
void screen_set_ansi(bool on);
screen_state screen_save_state();
void screen_restore_state(const screen_state& state);

void cursor_shape(int16_t shape);
void cursor_shape_restore();
int16_t cursor_shape_current();

// Puts the library back in its start state (state record, origin, display kind,
// cursor-shape stack); for tests, which run many screens in one process.
void screen_reset_for_test();
