// The installer's run-wide state and the one way a prompt ends the run.
#include "installer/state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "textui/screen.h"

// Holds the run's shared state and the small helpers for it; screen_save is a single buffer, so a
// second save_screen overwrites the first.
installer_state installer;

void quit_installer() {
  screen_goto(0, 24);
  cursor_shape(cursor_underline);
  std::exit(installer.exit_status);
}

void write_source_name(const char* name) {
  // The room left shrinks by source_end, so a long name is cut at the buffer's end.
  std::snprintf(installer.source_path + installer.source_end, static_cast<size_t>(path_size - installer.source_end),
                "%s", name);
}

void sound_bell() { screen_print("\a"); }

void save_screen() { std::memcpy(installer.screen_save, screen_memory(), pc_screen_bytes); }

void restore_screen() { std::memcpy(screen_memory(), installer.screen_save, pc_screen_bytes); }
