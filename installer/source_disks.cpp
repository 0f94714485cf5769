// Source disks and the disk-1 record.
#include "installer/source_disks.h"


#include "installer/state.h"
#include "installer/stored_screens.h"
#include "support/spr.h"
#include "textui/keyboard.h"
#include "textui/screen.h"

// Opens a source disk's identity file, asking on screen until that works, and reads the
// installation's totals from disk 1. read_disk_one_record owns the handle it is given and, when a
// record is refused, takes its next one from ask_for_disk. write_source_name runs once per
// request, so every retry opens the same source_path.
dos_file_handle ask_for_disk(int16_t disk, bool prompt_first) {
  cursor_shape(cursor_hidden);
  write_source_name(spr("disk%d.did", disk));
  for (;;) {
    if (!prompt_first) {
      dos_file_handle identity(dos_fopen(installer.source_path, "r"));
      if (identity) return identity;
    }
    prompt_first = false;
    save_screen();
    paint_box(installer_box::disk_request);
    screen_set_color(0x3F);
    screen_print_at(25, 1, "%d", disk);
    screen_print_at(19, 2, "%c", static_cast<unsigned char>(installer.source_path[0]));
    if (read_key() == key_esc) quit_installer();
    restore_screen();
  }
}

void read_disk_one_record(dos_file_handle identity) {
  for (;;) {
    // Cleared each round: a record with three fields leaves the scan's fourth target untouched,
    // and the name must then be empty.
    installer.language_name[0] = '\0';
    int disks = 0;
    int members = 0;
    long bytes = 0;
    // A longer fourth word is cut to the 15 characters language_name holds.
    static_assert(language_name_size == 16, "the scan width below is language_name_size - 1");
    const int fields = dos_fscanf(identity.get(), "%d %d %ld %15s", &disks, &members, &bytes, installer.language_name);
    // Closed before any request to change the disk.
    identity.reset();
    // The record's numbers are DOS ints and longs: 16 and 32 bits.
    installer.disk_count = static_cast<int16_t>(disks);
    installer.member_total = static_cast<int16_t>(members);
    installer.bytes_needed = static_cast<int32_t>(bytes);
    installer.archive_capacity = installer.disk_count;
    if (fields == 3 || fields == 4) return;
    sound_bell();
    identity = ask_for_disk(1, true);
  }
}
