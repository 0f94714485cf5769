// A program for the terminal tests: run inside tmux on the terminal back end.
//   terminal_probe screen FILE   paints the test screen, writes screen memory
//                                to FILE and waits for a key
//   terminal_probe keys FILE     writes each key's BIOS word to FILE, one a
//                                line in hex, until "q"
#include <cstdio>
#include <cstring>

#include "platform/pc/pc.h"

namespace {

// Every code page 437 code on rows 0-3, every attribute on rows 5-20, and a
// cursor in half-block shape at 10,22.
void paint_test_screen() {
  uint8_t* screen = pc_screen_memory();
  for (int code = 0; code < 256; ++code) {
    const int cell = (code / 64) * 80 + code % 64;
    screen[cell * 2] = static_cast<uint8_t>(code);
    screen[cell * 2 + 1] = static_cast<uint8_t>(0x07 + (code % 3) * 0x10);
  }
  for (int attribute = 0; attribute < 256; ++attribute) {
    const int cell = (5 + attribute / 16) * 80 + (attribute % 16) * 5;
    for (int i = 0; i < 4; ++i) {
      screen[(cell + i) * 2] = static_cast<uint8_t>("\xdb" "Ab\xb1"[i]);
      screen[(cell + i) * 2 + 1] = static_cast<uint8_t>(attribute);
    }
  }
  pc_set_cursor_position(22, 10);
  pc_set_cursor_type(4, 7);
}

void write_file(const char* path, const void* bytes, size_t size) {
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return;
  std::fwrite(bytes, 1, size, out);
  std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  if (std::strcmp(argv[1], "screen") == 0) {
    paint_test_screen();
    pc_refresh();
    write_file(argv[2], pc_screen_memory(), pc_screen_bytes);
    pc_keyboard_read();
    return 0;
  }
  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) return 2;
  std::fprintf(out, "ready\n");
  std::fflush(out);
  for (;;) {
    const uint16_t key = pc_keyboard_read();
    std::fprintf(out, "%04X\n", key);
    std::fflush(out);
    if ((key & 0xFF) == 'q') return 0;
  }
}
