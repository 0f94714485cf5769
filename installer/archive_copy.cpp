// The copy of the archives into the destination and the progress box.
#include "installer/archive_copy.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "installer/source_disks.h"
#include "installer/state.h"
#include "support/fatal.h"
#include "support/dos_file_services.h"
#include "support/mem.h"
#include "support/spr.h"
#include "textui/screen.h"

namespace {

constexpr uint16_t copy_buffer_size = 16384;
constexpr int progress_bar_cells = 24;

// The table lives in one allocation of at most 64 KB, as every block does.
char** allocate_name_table(int16_t capacity) {
  const int32_t bytes = static_cast<int32_t>(capacity) * static_cast<int32_t>(sizeof(char*));
  if (bytes > 0xFFFF) out_of_memory_stop();
  return static_cast<char**>(mem_alloc(static_cast<uint16_t>(bytes)));
}

void grow_archive_table() {
  char** larger = allocate_name_table(static_cast<int16_t>(installer.archive_capacity + 1));
  if (installer.archive_count > 0) {
    std::memcpy(larger, installer.archive_names, static_cast<size_t>(installer.archive_count) * sizeof(char*));
  }
  std::free(installer.archive_names);
  installer.archive_names = larger;
  ++installer.archive_capacity;
}

// Two DOS paths of one file land on the same place, as DOS's true names would
// show (function 60h).
bool is_same_file(const char* first, const char* second) {
  std::string first_place;
  std::string second_place;
  return dos_host_path(first, first_place) && dos_host_path(second, second_place) && first_place == second_place;
}

void copy_disk_archives(int16_t disk) {
  write_source_name("*.zip");
  dos_find_block found;
  for (int more = fnd1st(&found, installer.source_path, 0); more; more = fndnxt(&found)) {
    if (disk != 1 && is_copied_archive(found.name)) continue;
    if (installer.archive_count == installer.archive_capacity) grow_archive_table();
    show_progress(spr("Copying %s", found.name), installer.archive_count);
    installer.archive_names[installer.archive_count++] = mem_strdup(found.name);
    write_source_name(found.name);
    copy_file(installer.source_path, found.name);
  }
}

}  // namespace

void copy_archives() {
  if (installer.archive_capacity > 0) installer.archive_names = allocate_name_table(installer.archive_capacity);
  for (int16_t disk = 1; disk <= installer.disk_count; ++disk) {
    copy_disk_archives(disk);
    if (disk < installer.disk_count) ask_for_disk(static_cast<int16_t>(disk + 1), false);  // closed at once
  }
  installer.archive_capacity = installer.archive_count;
}

void copy_file(const char* from, const char* to) {
  // Installing from the destination itself: opening the copy would empty the
  // original, and it is where it should be already.
  if (is_same_file(from, to)) return;
  if (installer.copy_buffer == nullptr) installer.copy_buffer = static_cast<uint8_t*>(mem_alloc(copy_buffer_size));
  dos_file_handle source(dos_fopen(from, "rb"));
  if (!source) fatal_message("UNABLE TO READ \"%s\"!", from);
  dos_file_handle target(dos_fopen(to, "wb"));
  if (!target) fatal_message("UNABLE TO WRITE \"%s\"!", to);
  // A read error ends the copy as the end of the file would.
  for (;;) {
    const size_t read = dos_fread(installer.copy_buffer, 1, copy_buffer_size, source.get());
    if (read == 0) break;
    if (dos_fwrite(installer.copy_buffer, 1, read, target.get()) < read) fatal_message("ERROR WRITING \"%s\"!", to);
  }
  // Output still buffered when the disk fills up fails only here.
  if (dos_fclose(target.release()) != 0) fatal_message("ERROR WRITING \"%s\"!", to);
  uint16_t date = 0;
  uint16_t time = 0;
  dos_get_file_time(source.get(), &date, &time);
  dos_file_handle copy(dos_fopen(to, "rb"));
  if (!copy) fatal_message("\"%s\" WENT AWAY!", to);
  dos_set_file_time(copy.get(), date, time);  // DOS applies it when the handle closes
}

bool is_copied_archive(const char* name) {
  for (int16_t index = 0; index < installer.archive_count; ++index) {
    if (std::strcmp(installer.archive_names[index], name) == 0) return true;
  }
  return false;
}

void show_progress(const char* text, int16_t step) {
  cursor_shape(cursor_hidden);
  screen_set_origin(24, 15);
  screen_set_color(0x1F);
  screen_print_at(3, 2, "%-26s", spr("%s...", text));

  const int32_t copied = installer.archive_capacity;
  const int32_t work = step <= copied ? 5 * static_cast<int32_t>(step) : 5 * copied + (step - copied);
  int32_t whole = 5 * copied + installer.member_total;
  // A record with a negative member total must not divide by zero or draw the
  // bar past its box.
  if (whole < 1) whole = 1;
  const int32_t done = work < 0 ? 0 : (work > whole ? whole : work);

  int32_t percent = (100 * done + whole / 2) / whole;
  if (percent < 1) percent = 1;
  screen_print_at(11, 6, "%3d", static_cast<int>(percent));

  const int32_t half_cells = (2 * progress_bar_cells * done + whole / 2) / whole;
  char bar[progress_bar_cells + 1];
  int length = 0;
  for (int32_t cell = 0; cell < half_cells / 2; ++cell) bar[length++] = static_cast<char>(0xDB);
  if (half_cells % 2 != 0) bar[length++] = static_cast<char>(0xDD);
  bar[length] = '\0';
  screen_set_color(0x1A);
  screen_goto(static_cast<int16_t>(screen_origin_column() + 4), static_cast<int16_t>(screen_origin_row() + 5));
  screen_print("%s", bar);
}
