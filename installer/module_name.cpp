// Module name carry-over.
#include "installer/module_name.h"

#include <cstring>

#include "platform/dos/dos.h"
#include "support/fatal.h"
#include "support/text.h"

namespace {

constexpr int line_piece_size = 100;      // lines are read in pieces of 99 characters
constexpr int16_t module_name_size = 50;  // 49 characters
constexpr const char* module_name_key = "Module Name:";

bool is_module_name_line(const char* line) { return starts_with_nocase(module_name_key, line) != 0; }

dos_file_handle open_for_reading(const char* path) {
  dos_file_handle file(dos_fopen(path, "r"));
  if (!file) fatal_message("CAN'T READ FROM \"%s\"!", path);
  return file;
}

// A read that fails ends the file early: the installed name after the bad
// place, or the rest of the new definition, would be lost without a word.
void stop_if_a_read_failed(const dos_file_handle& file, const char* path) {
  if (dos_ferror(file.get())) fatal_message("CAN'T READ FROM \"%s\"!", path);
}

// The last module name line's name, or empty.
void read_module_name(const char* old_path, char* module_name) {
  module_name[0] = '\0';
  dos_file_handle old_file = open_for_reading(old_path);
  char line[line_piece_size];
  while (dos_fgets(line, line_piece_size, old_file.get()) != nullptr) {
    if (!is_module_name_line(line)) continue;
    line[std::strcspn(line, "\n")] = '\0';
    bounded_copy(module_name, skip_blanks(line + std::strlen(module_name_key)), module_name_size);
  }
  stop_if_a_read_failed(old_file, old_path);
}

}  // namespace

void carry_module_name(const char* old_path, const char* new_path, const char* output) {
  char module_name[module_name_size];
  read_module_name(old_path, module_name);
  dos_file_handle new_file = open_for_reading(new_path);
  dos_file_handle output_file(dos_fopen(output, "w"));
  if (!output_file) fatal_message("CAN'T WRITE TO \"%s\"!", output);
  char line[line_piece_size];
  while (dos_fgets(line, line_piece_size, new_file.get()) != nullptr) {
    if (is_module_name_line(line) && module_name[0] != '\0') {
      dos_fprintf(output_file.get(), "Module Name: %s\n", module_name);
    } else {
      dos_fputs(line, output_file.get());
    }
  }
  stop_if_a_read_failed(new_file, new_path);
  // The work files hold the only other copies of the name: keep them unless
  // the new definition was written whole and is on the disk, where a machine
  // switched off after their deletion still finds it.
  const bool written = dos_ferror(output_file.get()) == 0 && dos_commit(output_file.get()) == 0;
  if (dos_fclose(output_file.release()) != 0 || !written) fatal_message("CAN'T WRITE TO \"%s\"!", output);
  new_file.reset();
  dos_remove(new_path);
  // The old file is what a run interrupted here puts aside: left there, the
  // next run would take its name and state for the operator's.
  if (dos_remove(old_path) != 0) fatal_dos_message(dos_last_error(), "CAN'T DELETE \"%s\"!", old_path);
}
