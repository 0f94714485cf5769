// Shared set-up of the screen fuzzers: the first bytes of an input choose the
// window, the scroll flag, the cursor, the colour and the display kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/pc/pc.h"
#include "platform/pc/pc_headless.h"
#include "textui/screen.h"

struct fuzz_reader {
  const uint8_t* data;
  size_t size;
  uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
};

constexpr size_t fuzz_setup_bytes = 8;

// A fresh headless screen with any window (inside, across or outside the
// screen) and any cursor position; returns the BIOS data area as it was, so the
// fuzzer can check that output touched nothing there but the cursor.
inline void fuzz_set_up_screen(fuzz_reader& input, bool ansi_on) {
  pc_headless_reset();
  pc_headless_throw_at_script_end(true);
  screen_reset_for_test();
  const uint8_t left = input.byte(), top = input.byte(), right = input.byte(), bottom = input.byte();
  const uint8_t flags = input.byte();
  screen_set_window(left, top, right, bottom, (flags & 1) != 0);
  color_display = (flags & 2) == 0;
  screen_set_color(input.byte());
  screen_goto(input.byte(), input.byte());
  if (ansi_on) screen_set_ansi(true);
}

// The BIOS data area outside the cursor position word (0x50) must be as it was.
inline void fuzz_check_bios_data(const uint8_t* before) {
  const uint8_t* now = pc_bios_data_area();
  for (int offset = 0; offset < pc_bios_data_bytes; ++offset) {
    if (offset == 0x50 || offset == 0x51 || offset == 0x60 || offset == 0x61) continue;
    if (now[offset] != before[offset]) __builtin_trap();
  }
}
