// The pass over the old file: every option's name and version 0 offset, the
// old file's languages, and the lookup of an option by name.
#include <algorithm>
#include <cstring>

#include "msgfile/merge_state.h"
#include "support/fatal.h"
#include "support/mem.h"
#include "support/text.h"

namespace {

constexpr int16_t free_slot = -1;

// FNV-1a over the upper-cased name, so that names equal regardless of case meet.
uint32_t name_hash(const char* name) {
  uint32_t hash = 2166136261u;
  for (; *name != '\0'; ++name) {
    hash ^= static_cast<unsigned char>(upper_ascii(*name));
    hash *= 16777619u;
  }
  return hash;
}

int first_probe(const char* name) { return static_cast<int>(name_hash(name) & (option_lookup_slots - 1)); }
int next_probe(int slot) { return (slot + 1) & (option_lookup_slots - 1); }

// Records only the first option of each name, which is the one the search in
// file order would find.
void remember_option(int16_t record) {
  const char* name = merge.option_index[record].name;
  merge.first_of_its_name[record] = false;
  int slot = first_probe(name);
  while (merge.option_lookup[slot] != free_slot) {
    if (same_text_nocase(merge.option_index[merge.option_lookup[slot]].name, name)) return;
    slot = next_probe(slot);
  }
  merge.option_lookup[slot] = record;
  merge.first_of_its_name[record] = true;
}

void add_old_language(const char* name) {
  merge.language_list[merge.language_count++] = mem_strdup(name);
}

void take_old_languages() {
  merge.old_language_count = scanner.version_count;
  for (int16_t i = 0; i < scanner.version_count; ++i) {
    load_language_name(&merge.old_input, merge.old_path, i);
    add_old_language(scanner.body_buffer);
  }
}

}  // namespace

void check_option_limit() {
  if (merge.option_counter == option_limit) fatal_message("Maximum msg count exceeded at %s!", scanner.option_name);
}

int16_t find_old_option(const char* name) {
  for (int slot = first_probe(name); merge.option_lookup[slot] != free_slot; slot = next_probe(slot)) {
    const int16_t record = merge.option_lookup[slot];
    if (same_text_nocase(merge.option_index[record].name, name)) return record;
  }
  return -1;
}

// The new file mostly lists the old file's options in their order: the record
// after the last one found is then the one, and trying it first spares a look
// into the table, which a merge of large files has long pushed out of the
// processor's caches.
int16_t find_next_old_option(const char* name) {
  const int16_t next = static_cast<int16_t>(merge.last_found + 1);
  const bool is_next = next < merge.old_option_count && merge.first_of_its_name[next] &&
                       same_text_nocase(merge.option_index[next].name, name);
  const int16_t record = is_next ? next : find_old_option(name);
  if (record != -1) merge.last_found = record;
  return record;
}

void tell_dropped_options() {
  for (int16_t record = 0; record < merge.old_option_count; ++record) {
    const char* name = merge.option_index[record].name;
    // LANGUAGE goes to the output whenever the old file has it.
    if (find_old_option(name) != record || merge.old_option_in_output[record] || same_text_nocase(name, "LANGUAGE")) {
      continue;
    }
    merge.observer->option_dropped(name);
  }
}

void index_old_options() {
  std::fill(std::begin(merge.language_map), std::end(merge.language_map), int16_t{-1});
  if (merge.observer != nullptr) std::fill(std::begin(merge.old_option_in_output), std::end(merge.old_option_in_output), false);
  std::fill(merge.option_lookup, merge.option_lookup + option_lookup_slots, free_slot);
  merge.last_found = -1;
  merge.option_counter = 0;
  scanner.current_input = &merge.old_input;
  while (scan_next_option(first_text::skip)) {
    scan_alternate_versions();
    check_option_limit();
    if (same_text_nocase(scanner.option_name, "LANGUAGE")) {
      if (merge.option_counter != 0) {
        fatal_message("In %s, LANGUAGE{} must be the very first option", merge.old_path);
      }
      take_old_languages();
    } else if (merge.option_counter == 0) {
      merge.old_language_count = 1;
      add_old_language("English/ANSI");
    }
    option_record& record = merge.option_index[merge.option_counter];
    bounded_copy(record.name, scanner.option_name, sizeof record.name);
    record.offset = scanner.version_list[0];
    ++merge.option_counter;
  }
  merge.old_option_count = merge.option_counter;
  // The lookup is filled once the file is read: between two options the
  // reading would have pushed the table out of the processor's caches.
  for (int16_t record = 0; record < merge.old_option_count; ++record) remember_option(record);
  // An old file without any option has the one language of a file without
  // LANGUAGE; with none at all every merged option would lose its "}".
  if (merge.old_option_count == 0) {
    merge.old_language_count = 1;
    add_old_language("English/ANSI");
  }
}
