// The installer's stored screens and the boxes painted from them.
#pragma once

#include <cstdint>

// The rectangles of the dialog and title sheets that the steps paint, each at
// its own place on the screen.
enum class installer_box : uint8_t {
  start,          // "Press ENTER to start, ESCAPE to stop"
  title,          // the product's title
  source,         // the source prompt
  accept_hint,    // "Hit <-' to accept, or ESC to exit"
  destination,    // the destination prompt
  disk_request,   // "Please insert disk #"
  no_space,       // not enough space on the destination
  progress,       // status text, bar and percentage
  update_choice,  // UPDATE ALL or UPDATE NEW
};

// Copies the program's images into the run-wide state (before to_monochrome).
void load_stored_screens();

// Converts an image in place for a monochrome display; nothing while
// color_display is true.
void to_monochrome(uint8_t* image);

// Paints a box with the opening animation and shadow; the screen origin is
// left at its top-left corner.
void paint_box(installer_box box);

// Copies a whole image onto the screen, or some of its rows (inclusive).
void show_whole_screen(const uint8_t* image);
void show_screen_rows(const uint8_t* image, int16_t first_row, int16_t last_row);
