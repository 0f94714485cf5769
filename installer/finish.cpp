// The reference files, the compile step and the typed start command.
#include "installer/finish.h"

#include <cstdint>

#include "platform/dos/dos.h"
#include "platform/pc/pc.h"
#include "support/dos_file_services.h"

void delete_reference_files() {
  dos_remove("GORDIN.REF");
  dos_remove("MDF.REF");
}

void compile_host_messages() {
  dos_find_block source;
  dos_find_block compiled;
  if (!fnd1st(&source, "QUORVANE.MSG", 0)) return;
  // Only equal stamps count as current, whichever file is newer.
  if (fnd1st(&compiled, "QUORVANE.MCV", 0) && compiled.time == source.time && compiled.date == source.date) return;
  dos_remove("quorvane.mcv");
  dos_system("kalmex quorvane");  // its result is the host's business
}

void stuff_keyboard(const char* text) {
  const uint16_t start = pc_bios_word(pc_bda_keyboard_start);
  const uint16_t end = pc_bios_word(pc_bda_keyboard_end);
  const uint16_t head = pc_bios_word(pc_bda_keyboard_head);
  uint16_t tail = pc_bios_word(pc_bda_keyboard_tail);
  for (; *text != '\0'; ++text) {
    uint16_t next = static_cast<uint16_t>(tail + 2);
    if (next == end) next = start;
    // A full buffer takes no more keys, as the BIOS drops keys typed then.
    if (next == head) break;
    pc_set_bios_word(tail, static_cast<uint8_t>(*text));  // the character, scan code 0
    tail = next;
  }
  pc_set_bios_word(pc_bda_keyboard_tail, tail);
}
