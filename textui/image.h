// Stored screen images painted with the opening animation and shadow, and the
// selection list.
#pragma once

#include <cstdint>

// An image is cells as in screen memory, rows of 80 cells, no header. The
// rectangle left..right, top..bottom (inclusive, image coordinates) is painted
// with its top-left at (column, row) of the screen; the screen origin is left
// there.
void show_image_at(const uint8_t* image, int16_t left, int16_t top, int16_t right, int16_t bottom,
                   int16_t column, int16_t row);
// The same with the target at the rectangle's own place.
void show_image(const uint8_t* image, int16_t left, int16_t top, int16_t right, int16_t bottom);

// Attributes of the selected line and of the others.
extern uint8_t pick_list_highlight;
extern uint8_t pick_list_normal;

constexpr int16_t pick_list_escaped = -27;

// Lets the user choose one of count lines in the box left..right, top..bottom
// (relative to the screen origin). Returns the index, or pick_list_escaped when
// ESC ended it (only with esc_allowed).
int16_t pick_list(int16_t count, const char* const* lines, int16_t left, int16_t top, int16_t right,
                  int16_t bottom, bool esc_allowed);
