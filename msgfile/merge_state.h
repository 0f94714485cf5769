// The merge's state and its internal steps, shared by the merge's own files
// (and visible to its tests).
#pragma once

#include <cstdint>

#include "msgfile/merge_observer.h"
#include "msgfile/scanner.h"
#include "platform/dos/dos.h"

constexpr int merge_path_capacity = 79;       // DOS paths: 80 bytes with the NUL
constexpr int update_language_capacity = 15;  // the length of a language name in NUVARO.CFG
constexpr uint16_t merge_body_size = 16384;   // a version text holds at most 16,383 characters
constexpr int option_index_capacity = 4800;
constexpr int16_t option_limit = 4799;        // the 4,800th option of a file stops the run
constexpr int language_capacity = version_capacity;
constexpr int16_t imported_language_limit = 99;  // no new language once the list holds 99
constexpr int option_lookup_slots = 8192;     // a power of two, well above 4,800 names

// One option of the old file: 13 bytes, so that 4,800 of them fit one 64 KB block.
#pragma pack(push, 1)
struct option_record {
  char name[option_name_capacity + 1];  // as spelled in the old file
  int32_t offset;                       // of its version 0 text
};
#pragma pack(pop)
static_assert(sizeof(option_record) == 13);

struct merge_state {
  char old_path[merge_path_capacity + 1] = {};     // the installed copy (the .TTT work name)
  char new_path[merge_path_capacity + 1] = {};     // the release's copy
  char output_path[merge_path_capacity + 1] = {};  // the message file's own name
  char update_language[update_language_capacity + 1] = {};  // UPDATE ALL's language; empty for UPDATE NEW
  dos_file_handle old_file;     // read in binary mode
  dos_file_handle new_file;     // read in binary mode
  dos_file_handle output_file;  // written in binary mode
  message_input old_input;      // the old file's bytes for the scanner
  message_input new_input;      // the new file's bytes for the scanner
  message_output output;        // what is written to the output file
  option_record* option_index = nullptr;  // the old file's options, in file order
  int16_t old_option_count = 0;          // records filled
  // Record number of the first old option of each upper-cased name (-1 free),
  // so that finding an option costs the same at any size of file.
  int16_t* option_lookup = nullptr;
  bool first_of_its_name[option_index_capacity] = {};  // the record that option_lookup holds for its name
  int16_t last_found = -1;  // the old record that find_next_old_option gave last
  char* language_list[language_capacity] = {};  // old languages first, then new-only ones
  int16_t old_language_count = 0;               // the old file's languages, first in the list
  int16_t language_count = 0;                   // entries of language_list
  int16_t language_map[language_capacity] = {};  // new file's version of each language, -1 none
  int16_t option_counter = 0;                    // options handled in the current pass
  int32_t* saved_new_versions = nullptr;         // the new option's version_list during a merge
  int16_t saved_new_count = 0;                   // and its version_count
  merge_observer* observer = nullptr;            // told of the decisions; null for the installer
  // With an observer: the first old option of each name that the output
  // holds, merged or carried; the others are dropped.
  bool old_option_in_output[option_index_capacity] = {};
};

extern merge_state merge;

// Pass over the old file: names, offsets and languages.
void index_old_options();
// Stops the run at the 4,800th option of the current pass.
void check_option_limit();
// First old record of that name regardless of case, or -1.
int16_t find_old_option(const char* name);
// The same for the new file's options in their order: the record after the
// last one found is tried first.
int16_t find_next_old_option(const char* name);
// Tells the observer of the old options that the output does not hold.
void tell_dropped_options();

// The new file's first option: its languages mapped onto the list, and the
// LANGUAGE option written at the top of the output when either file has one.
void take_new_languages(bool first_option_is_language);
// One language of the new file's LANGUAGE option, as its version j.
void register_language(const char* name, int16_t j);
// Name i of the current LANGUAGE option of the file at path, read into
// body_buffer; an absent one stops the run.
void load_language_name(message_input* file, const char* path, int16_t i);

// Writes the versions and the rest of the line of the new file's current
// option, merged with the old option of that name when there is one.
void merge_with_old_option();
