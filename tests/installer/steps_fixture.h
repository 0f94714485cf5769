// In-process tests of the installer's steps: a DOS on fresh drive folders, the
// headless PC, and the installer's state back at its start.
#pragma once

#include <cstdlib>
#include <string>

#include "installer/state.h"
#include "installer/stored_screens.h"
#include "platform/pc/pc_headless.h"
#include "support/recovery.h"
#include "tests/dos/dos_fixture.h"
#include "textui/screen.h"

namespace installer_testing {

class steps_fixture : public testing_support::dos_fixture {
 protected:
  void SetUp() override {
    dos_fixture::SetUp();
    pc_headless_reset();
    pc_headless_throw_at_script_end(true);
    screen_reset_for_test();
    release_state();
    installer.screen_save = static_cast<uint8_t*>(std::malloc(pc_screen_bytes));
    load_stored_screens();
  }
  void TearDown() override {
    release_state();
    dos_fixture::TearDown();
  }

  // The state never lets go of its blocks in a run; each test starts afresh.
  static void release_state() {
    for (int16_t index = 0; installer.archive_names != nullptr && index < installer.archive_count; ++index) {
      std::free(installer.archive_names[index]);
    }
    std::free(installer.archive_names);
    std::free(installer.screen_save);
    std::free(installer.copy_buffer);
    std::free(installer.menu_lines[0]);
    std::free(installer.menu_lines[1]);
    std::free(installer.notes.line_table);
    installer = installer_state{};
  }

  // The characters of screen cells, as code page 437 bytes.
  static std::string cells(int column, int row, int length) {
    std::string text;
    for (int at = 0; at < length; ++at) text += static_cast<char>(screen_memory()[(row * 80 + column + at) * 2]);
    return text;
  }
  static uint8_t attribute_at(int column, int row) { return screen_memory()[(row * 80 + column) * 2 + 1]; }

  recovery_point_scope recovery;
};

}  // namespace installer_testing
