// The installer's main flow: the order of the steps from the start box to the
// host's start command, and the recovery point every fatal stop returns to.
#include <cstdio>
#include <cstring>

#include "installer/archive_copy.h"
#include "installer/destination.h"
#include "installer/finish.h"
#include "installer/release_notes.h"
#include "installer/source_disks.h"
#include "installer/state.h"
#include "installer/stored_screens.h"
#include "installer/unpack.h"
#include "installer/update_choice.h"
#include "platform/ascii/ascii.h"
#include "support/critical_error_handler.h"
#include "support/dos_file_services.h"
#include "support/mem.h"
#include "support/recovery.h"
#include "textui/keyboard.h"
#include "textui/screen.h"

namespace {

constexpr int16_t path_field_size = 45;         // 44 characters typed
constexpr int16_t default_source_longest = 45;  // a longer default is cut to 44 characters
constexpr const char* default_destination = "C:\\DRUMO";

void prepare_screens(int argc) {
  if (argc != 1) color_display = false;
  stored_screens& screens = installer.screens;
  load_stored_screens();
  for (uint8_t* image : {screens.credits, screens.dialog, screens.title, screens.choice_panel, screens.warning,
                         screens.notes_frame}) {
    to_monochrome(image);
  }
}

// The drive and directory the program was started from, without the closing
// backslash ("A:" for the root of A).
void set_default_source() {
  char program[path_size] = "";
  if (!dos_program_path(program, path_size)) program[0] = '\0';
  char* source = installer.source_path;
  const char* name = std::strrchr(program, '\\');
  if (name == nullptr && program[0] != '\0' && program[1] == ':') name = program + 1;
  const size_t joined = name == nullptr ? 0 : static_cast<size_t>(name - program + 1);
  std::snprintf(source, path_size, "%.*s", static_cast<int>(joined), program);
  for (char* c = source; *c != '\0'; ++c) *c = upper_ascii(*c);
  const size_t length = std::strlen(source);
  if (length > static_cast<size_t>(default_source_longest)) {
    source[default_source_longest - 1] = '\0';
  } else if (length > 0) {
    source[length - 1] = '\0';
  }
}

void wait_at_start_box() {
  show_whole_screen(installer.screens.credits);
  paint_box(installer_box::start);
  screen_goto(0, pc_screen_rows);  // no field here: the cursor stays off the visible screen
  for (;;) {
    const uint16_t key = read_key();
    if (key == key_enter) return;
    if (key == key_esc) quit_installer();
  }
}

// A path field in the box the origin is set to; ESC ends the run.
void edit_path_field(char* path) {
  if (edit_field(2, 2, path_field_size, path, is_path_char, field_upper | field_relative) == 0) quit_installer();
}

void ask_for_source() {
  show_whole_screen(installer.screens.credits);
  paint_box(installer_box::title);
  paint_box(installer_box::source);
  paint_box(installer_box::accept_hint);
  screen_set_origin(2, 7);
  edit_path_field(installer.source_path);
  complete_directory(installer.source_path);
  installer.source_end = static_cast<int16_t>(std::strlen(installer.source_path));
}

// Until a destination is usable, disk 1 is in and its drive has room.
void ask_for_destination() {
  std::snprintf(installer.destination_path, path_size, "%s", default_destination);
  paint_box(installer_box::destination);
  for (;;) {
    screen_set_origin(12, 10);
    edit_path_field(installer.destination_path);
    if (!enter_destination()) {
      sound_bell();
      continue;
    }
    show_screen_rows(installer.screens.credits, 15, 18);  // the accept hint goes
    read_disk_one_record(ask_for_disk(1, false));
    if (destination_has_room()) return;
  }
}

void copy_pkunzip() {
  write_source_name("pkunzip.exe");
  dos_find_block found;
  if (fnd1st(&found, installer.source_path, 0)) copy_file(installer.source_path, "pkunzip.exe");
}

void run_installation(int argc) {
  pc_set_folder_source(dos_current_host_folder);  // where the keys left are typed
  install_critical_error_handler();
  installer.screen_save = static_cast<uint8_t*>(mem_alloc(pc_screen_bytes));
  prepare_screens(argc);
  set_default_source();
  wait_at_start_box();
  ask_for_source();
  ask_for_destination();
  if (installer.language_name[0] != '\0' && host_has_language(installer.language_name)) {
    installer.update_all = choose_update_mode(installer.language_name);
  }
  paint_box(installer_box::progress);
  copy_archives();
  copy_pkunzip();
  unpack_archives();
  delete_reference_files();
  show_release_notes();
  compile_host_messages();
  screen_goto(0, 24);
  cursor_shape(cursor_underline);
  stuff_keyboard("BBS\r");
}

}  // namespace

int main(int argc, char** /*argv*/) {
  try {
    const recovery_point_scope recovery_point;
    run_installation(argc);
  } catch (const recovery_return& returned) {
    installer.exit_status = returned.status;
    quit_installer();
  }
  return installer.exit_status;  // 0: nothing uses a completed run's status
}
