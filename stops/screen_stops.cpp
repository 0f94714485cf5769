// The installer's fatal stops: the catastrophe box on the screen with the date,
// the time and the message, the same line appended to CATASTRO.TXT, then the
// return to the recovery point; and the two last-resort endings.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos/dos.h"
#include "support/dates.h"
#include "support/fatal.h"
#include "support/mem.h"
#include "support/recovery.h"
#include "screen_stops_screens.h"
#include "textui/image.h"
#include "textui/keyboard.h"
#include "textui/screen.h"

namespace {

// Where the box is painted and the window inside it.
constexpr int16_t box_column = 7;
constexpr int16_t box_row = 8;
constexpr int16_t window_left = 12;
constexpr int16_t window_top = 10;
constexpr int16_t window_right = 70;
constexpr int16_t window_bottom = 14;

constexpr uint8_t blink_bit = 0x80;
constexpr uint8_t bright_white_on_black = 0x0F;
constexpr uint8_t yellow_on_red = 0x4E;
constexpr uint8_t bright_white_on_red = 0x4F;

struct screen_stop_state {
  uint8_t prepared_box[catastrophe_box_size];  // the stored box, prepared for this painting
  int16_t recorded_column = 0;                 // cursor as the last stop left it, for a nested stop
  int16_t recorded_row = 0;
};
screen_stop_state state;

[[noreturn]] void nested_stop() {
  screen_set_window(window_left, window_top, window_right, window_bottom, false);
  screen_goto(state.recorded_column, state.recorded_row);
  screen_set_color(yellow_on_red);
  screen_print("\n         \x10\x10\x10 YOU SHOULD REBOOT YOUR COMPUTER \x11\x11\x11\n");
  screen_goto(0, 23);
  std::exit(nested_stop_exit_status);
}

[[noreturn]] void no_recovery_stop() {
  screen_print("\n\nUnexpected exit, no recovery method supplied...\n");
  screen_goto(0, 23);
  std::exit(no_recovery_exit_status);
}

void begin_stop() {
  cursor_shape(cursor_underline);
  ++fatal_count;
  if (fatal_count > 1) nested_stop();
}

[[noreturn]] void return_to_recovery_point(int16_t status) {
  if (!recovery_point_established) no_recovery_stop();
  state.recorded_column = screen_column();
  state.recorded_row = screen_row();
  throw recovery_return{status};
}

// The stored box, mapped for a monochrome display and without blinking as asked.
// Each painting starts again from the stored design.
void prepare_box(bool blink) {
  std::memcpy(state.prepared_box, catastrophe_box, catastrophe_box_size);
  for (size_t cell = 0; cell < catastrophe_box_size / 2; ++cell) {
    uint8_t& attribute = state.prepared_box[cell * 2 + 1];
    if (!color_display) attribute = static_cast<uint8_t>((attribute & blink_bit) | bright_white_on_black);
    if (!blink) attribute = static_cast<uint8_t>(attribute & ~blink_bit);
  }
}

std::string formatted(const char* format, va_list arguments) {
  va_list measure;
  va_copy(measure, arguments);
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return "";
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, arguments);
  text.resize(static_cast<size_t>(length));
  return text;
}

void report(bool blink, const std::string& message) {
  prepare_box(blink);
  show_image_at(state.prepared_box, 0, 0, catastrophe_box_columns - 1, catastrophe_box_rows - 1, box_column, box_row);
  screen_set_window(window_left, window_top, window_right, window_bottom, false);
  screen_goto(window_left, window_top);
  screen_set_color(bright_white_on_red);
  std::string date = packed_date_text(current_packed_date());
  std::string time = packed_time_text(current_packed_time());
  screen_print("%s %s\n", date.c_str(), time.c_str());
  screen_print("%s\n", message.c_str());
  dos_file* log = dos_fopen("CATASTRO.TXT", "at");
  if (log == nullptr) {
    screen_print("(Can't open CATASTRO.TXT)\n");
    return;
  }
  dos_fprintf(log, "%s %s %s\n", date.c_str(), time.c_str(), message.c_str());
  dos_fclose(log);
}

// Nothing in formatting the message can begin a stop, so the stop begins here.
[[noreturn]] void fatal_stop(const std::string& message) {
  begin_stop();
  report(true, message);
  cursor_shape(cursor_underline);
  return_to_recovery_point(fatal_exit_status);
}

}  // namespace

void catastrophe_report(bool blink, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string message = formatted(format, arguments);
  va_end(arguments);
  report(blink, message);
}

void fatal_message(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string message = formatted(format, arguments);
  va_end(arguments);
  fatal_stop(message);
}

// The box shows the installer's own text; the DOS error is not part of it.
void fatal_dos_message(int, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string message = formatted(format, arguments);
  va_end(arguments);
  fatal_stop(message);
}

void out_of_memory_stop() {
  begin_stop();
  report(false, "There is not enough memory to continue.");
  screen_print("Please either reduce your memory requirements\n");
  screen_print("or install more memory, and try again.\n");
  screen_set_color(yellow_on_red);
  screen_print("    << Press any key to proceed >>");
  read_key();
  return_to_recovery_point(out_of_memory_exit_status);
}
