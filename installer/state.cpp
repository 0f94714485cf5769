// The installer's run-wide state and the one way a prompt ends the run.
#include "installer/state.h"

#include <cstdlib>
#include <cstring>

#include "textui/screen.h"

installer_state installer;

void quit_installer() {
  screen_goto(0, 24);
  cursor_shape(cursor_underline);
  std::exit(installer.exit_status);
}

void sound_bell() { screen_print("\a"); }

void save_screen() { std::memcpy(installer.screen_save, screen_memory(), pc_screen_bytes); }

void restore_screen() { std::memcpy(screen_memory(), installer.screen_save, pc_screen_bytes); }
