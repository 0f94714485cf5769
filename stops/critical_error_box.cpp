// The critical disk error handler: DOS calls it from inside a file operation. It
// paints its box over the middle of the screen, asks Abort, Retry or Ignore, and
// puts back the screen and the screen library's state before it answers.
#include <cstring>

#include "platform/pc/pc.h"
#include "support/critical_error_handler.h"
#include "support/path_helpers.h"
#include "screen_stops_screens.h"
#include "textui/image.h"
#include "textui/keyboard.h"
#include "textui/screen.h"

namespace {

constexpr int16_t box_column = 7;
constexpr int16_t box_row = 8;
// The box and its shadow with everything between: 1,109 cells from row 8,
// column 7 to row 21, column 75.
constexpr size_t saved_offset = (8 * 80 + 7) * 2;
constexpr size_t saved_cell_count = 1109;

constexpr uint8_t blink_bit = 0x80;
constexpr uint8_t bright_white_on_black = 0x0F;
constexpr uint8_t bright_white_on_red = 0x4F;
constexpr uint8_t drive_bits = 0x1F;
constexpr size_t device_name_length = 8;

// The answer field, one blank after the prompt's colon (relative to the box).
constexpr int16_t answer_column = 61;
constexpr int16_t answer_row = 11;
constexpr int answer_capacity = 4;  // the longest choice, the field's extra cell and the NUL

const char* const floppy_message =
    "I am unable to %s the %c: drive properly.  If the drive\n"
    "door is open, please close it.  If the disk has been inserted\n"
    "backwards or upside down, please re-insert it correctly.     ";
const char* const other_drive_message =
    "I am unable to %s the %c: drive properly.  If this is a\n"
    "network drive, check with your system administrator.  If not,\n"
    "the problem may be with your disk hardware or device drivers.";
const char* const device_message = "I am unable to access the \"%.8s\" device properly.  This";

struct critical_error_state {
  uint8_t prepared_box[critical_error_box_size];  // the stored box, mapped for the display
  uint8_t saved_cells[saved_cell_count * 2];           // the screen under the box, for one call
};
critical_error_state state;

void prepare_box() {
  std::memcpy(state.prepared_box, critical_error_box, critical_error_box_size);
  if (color_display) return;
  for (size_t cell = 0; cell < critical_error_box_size / 2; ++cell) {
    uint8_t& attribute = state.prepared_box[cell * 2 + 1];
    attribute = static_cast<uint8_t>((attribute & blink_bit) | bright_white_on_black);
  }
}

void show_message(const dos_critical_error& error) {
  if ((error.status & dos_critical_device) == 0) {
    int drive = error.drive & drive_bits;
    const char* operation = (error.status & dos_critical_write) != 0 ? "write to" : "read from";
    screen_print(drive < 2 ? floppy_message : other_drive_message, operation, 'A' + drive);
  } else {
    // The header's name field has no terminator of its own.
    char name[device_name_length + 1] = {};
    std::memcpy(name, error.device_header + dos_device_name_offset, device_name_length);
    screen_print(device_message, name);
  }
}

}  // namespace

void install_critical_error_handler() { dos_set_critical_error_vector(critical_error_handler); }

int critical_error_handler(const dos_critical_error& error) {
  pc_enable_interrupts();
  prepare_box();
  screen_state saved_state = screen_save_state();
  int16_t column = screen_column();
  int16_t row = screen_row();
  int16_t origin_column = screen_origin_column();
  int16_t origin_row = screen_origin_row();
  std::memcpy(state.saved_cells, screen_memory() + saved_offset, sizeof state.saved_cells);

  show_image_at(state.prepared_box, 0, 0, critical_error_box_columns - 1, critical_error_box_rows - 1, box_column, box_row);
  screen_set_window(10, 9, 72, 19, false);
  screen_set_color(bright_white_on_red);
  screen_goto(10, 9);
  show_message(error);
  char answer[answer_capacity] = "R";
  const char* const choices[] = {"A", "R", "I", nullptr};
  choice_field(answer_column, answer_row, answer, choices, field_relative);

  std::memcpy(screen_memory() + saved_offset, state.saved_cells, sizeof state.saved_cells);
  screen_set_origin(origin_column, origin_row);
  screen_goto(column, row);
  screen_restore_state(saved_state);
  // R gives 1 (retry), A gives 2 (abort), anything else 0 (ignore).
  int action = find_pattern(answer, "RA");
  if (action == dos_critical_abort) screen_goto(0, 24);
  return action;
}
