// The escape parser on any text, window, scrolling region and cursor: it must
// stay inside screen memory and never store or read past its parameter table.
#include <cstring>
#include <string>

#include "fuzz/common/quiet_program_messages.h"
#include "fuzz/textui/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_keep_program_messages_off_the_terminal(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_reader input{data, size};
  fuzz_set_up_screen(input, true);
  uint8_t bios_before[pc_bios_data_bytes];
  std::memcpy(bios_before, pc_bios_data_area(), sizeof bios_before);
  // The text in a few pieces, so that sequences are cut across calls, with
  // interpretation turned off and on between some of them.
  std::string text(reinterpret_cast<const char*>(input.data), input.size);
  for (char& c : text) {
    if (c == '\0') c = '\x1b';  // NUL would end the text; ESC is the byte that matters
  }
  size_t at = 0;
  int piece = 0;
  while (at < text.size()) {
    const size_t length = std::min<size_t>(text.size() - at, 17 + piece * 5);
    const std::string part = text.substr(at, length);
    screen_print("%s", part.c_str());
    if (piece % 3 == 2) {
      screen_set_ansi(false);
      screen_set_ansi(true);
    }
    at += length;
    ++piece;
  }
  const screen_state state = screen_save_state();
  if (state.parameter_count > ansi_parameter_capacity) __builtin_trap();
  fuzz_check_bios_data(bios_before);
  // After any output the cursor is inside the screen (before it, it may lie anywhere).
  if (!text.empty() && (screen_column() >= pc_screen_columns || screen_row() >= pc_screen_rows)) __builtin_trap();
  return 0;
}
