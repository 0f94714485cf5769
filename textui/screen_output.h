// The screen library's own state and the output steps that the format walk,
// the escape parser, the images and the fields share. Private to textui and
// its tests.
#pragma once

#include <cstdint>

#include "textui/screen.h"

// The screen library's module-wide state, beside the screen_state record.
struct screen_library {
  screen_state state;                      // the output state of screen.h
  int16_t origin_column;                   // screen origin added to relative positions
  int16_t origin_row;
  int16_t shapes[cursor_shape_depth];      // cursor-shape stack, top at index 0
  uint8_t* memory;                         // screen memory, asked once
  int row, column;                         // the cursor while a screen_print runs
};

extern screen_library screen;

// Rows output works on and the window's columns, all inside the 80x25 screen.
struct active_region {
  int top, bottom, left, right;
};
// The window as given, brought inside the screen (right not left of left,
// bottom not above top) so that output never leaves screen memory.
active_region window_bounds();
// The window's rows narrowed by the scrolling region while escapes are on.
active_region output_region();

// The steps of the character output on the working cursor.
void output_character(uint8_t character);
void write_plain_cell(uint8_t character);   // glyph at the cursor, then advance
void new_line();
void form_feed();
void fill_blanks(int row, int from_column, int to_column);  // current attribute
void scroll_region_down(const active_region& region);

// Arguments of a formatted print, taken in order: 16-bit words for the numbers
// and %c, text pointers for %s. A table of functions so that tests and the
// fuzzer can supply arguments without a va_list.
struct print_arguments {
  int (*next_number)(void* context);
  const char* (*next_text)(void* context);
  void* context;
};

// screen_print's work: the cursor is read from the BIOS, the format walked, the
// cursor given back.
int screen_print_with(const char* format, print_arguments& arguments);
