// The destination check and its free space, and the path fields' validator.
#include "installer/destination.h"

#include <cstring>

#include "installer/state.h"
#include "installer/stored_screens.h"
#include "support/dos_file_services.h"
#include "support/path_helpers.h"
#include "textui/keyboard.h"
#include "textui/screen.h"

namespace {

// Drive letter to DOS drive number: "A" is 1.
int drive_number(char letter) { return letter - 64; }

}  // namespace

int is_path_char(int key, char* field_text) {
  return filename_char_ok(key, field_text) || key == ':' || key == '\\';
}

void complete_directory(char* path) {
  if (path[0] == '\0' && !dos_getcwd(path, path_size)) path[0] = '\0';
  const size_t length = std::strlen(path);
  if (length == 0 || length + 1 >= static_cast<size_t>(path_size)) return;
  if (path[length - 1] != ':' && path[length - 1] != '\\') {
    path[length] = '\\';
    path[length + 1] = '\0';
  }
}

bool enter_destination() {
  char* path = installer.destination_path;
  complete_directory(path);
  size_t length = std::strlen(path);
  if (length > 0 && path[length - 1] == '\\') path[--length] = '\0';
  if (length < 2 || path[1] != ':') return false;
  if (!dos_set_drive(drive_number(path[0]))) return false;
  // "C:" alone keeps that drive's current directory.
  if (length > 2 && dos_chdir(path) != 0) {
    if (dos_mkdir(path) != 0 || dos_chdir(path) != 0) return false;
  }
  return true;
}

bool destination_has_room() {
  // At most 0x7FFF8000 as DOS reports it, so the signed comparison holds.
  const auto free_bytes = static_cast<int32_t>(disk_free_bytes(drive_number(installer.destination_path[0])));
  if (free_bytes >= installer.bytes_needed) return true;
  cursor_shape(cursor_hidden);
  save_screen();
  paint_box(installer_box::no_space);
  screen_set_color(0x4F);
  screen_print_at(3, 3, "%s bytes are needed, but only %s", long_text(installer.bytes_needed), long_text(free_bytes));
  if (read_key() == key_esc) quit_installer();
  restore_screen();
  installer.destination_path[0] = '\0';
  cursor_shape(cursor_underline);
  paint_box(installer_box::accept_hint);
  return false;
}
