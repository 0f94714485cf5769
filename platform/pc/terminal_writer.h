// Screen memory to terminal bytes: a pure function from what the terminal shows
// to what screen memory holds, sending only the changed runs of each row with
// cursor moves and SGR changes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc/pc.h"

// How the terminal shows the cursor.
enum class terminal_cursor : uint8_t { hidden, underline, block };

struct terminal_options {
  bool sixteen_colors;   // SGR 90-97 for bright foregrounds; else bold
  bool linux_console;    // the console's own cursor-shape sequence instead of DECSCUSR
};

// What the terminal shows now, as the writer last left it.
struct terminal_view {
  uint8_t cells[pc_screen_bytes];  // characters and attributes on the terminal
  bool cells_known;                // false: everything is sent again
  int row, column;                 // the terminal's cursor, 0-based; -1 unknown
  int attribute;                   // the SGR state as a PC attribute; -1 unknown
  terminal_cursor cursor;          // shape shown; unknown before the first refresh
  bool cursor_known;
};

// What should be shown: the cells, and the cursor from the BIOS.
struct terminal_target {
  const uint8_t* cells;            // pc_screen_bytes of screen memory
  uint8_t cursor_row, cursor_column;
  uint8_t cursor_start_line, cursor_end_line;
  uint8_t video_mode;
};

// A view that knows nothing: the first encode sends the whole screen.
terminal_view unknown_terminal_view();

// The cursor the BIOS cursor type and position come to on this terminal.
terminal_cursor cursor_for(const terminal_target& target);

// The SGR sequence for a PC attribute (red and blue bits swapped into ANSI order).
std::string sgr_for_attribute(uint8_t attribute, const terminal_options& options);

// Appends to out the bytes that bring the terminal from view to target, and
// updates view. Nothing is appended when they already agree.
void encode_screen_changes(const terminal_target& target, const terminal_options& options, terminal_view& view,
                           std::string& out);
