// A DOS on fresh folders, a headless PC and a fresh screen library, with the
// clock stopped so that the stamps of the boxes and of CATASTRO.TXT are known.
#pragma once

#include <stdlib.h>

#include <string>

#include "platform/pc/pc.h"
#include "platform/pc/pc_headless.h"
#include "support/fatal.h"
#include "support/mem.h"
#include "tests/dos/dos_fixture.h"
#include "textui/screen.h"

namespace testing_support {

class screen_stop_fixture : public dos_fixture {
 protected:
  void SetUp() override {
    dos_fixture::SetUp();
    setenv("DOS_CLOCK", "1994-01-05 14:03:58", 1);
    pc_headless_reset();
    pc_headless_throw_at_script_end(true);
    screen_reset_for_test();
    fatal_count = 0;
  }
  void TearDown() override {
    mem_set_allocation_limit(mem_no_allocation_limit);
    unsetenv("DOS_CLOCK");
    unsetenv("PC_DUMP");
    dos_fixture::TearDown();
  }

  static std::string text_at(int column, int row, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>(screen_memory()[(row * 80 + column + i) * 2]);
    return text;
  }
  static uint8_t attribute_at(int column, int row) { return screen_memory()[(row * 80 + column) * 2 + 1]; }
  static uint8_t char_at(int column, int row) { return screen_memory()[(row * 80 + column) * 2]; }
};

}  // namespace testing_support
