// merge_text_blocks: opening the three files, the pass over the new file and
// the closing.
#include "msgfile/merge.h"

#include <cstdlib>
#include <cstring>

#include "msgfile/merge_state.h"
#include "support/fatal.h"
#include "support/mem.h"
#include "support/text.h"

merge_state merge;

namespace {

void set_up_merge() {
  merge.option_index = static_cast<option_record*>(
      mem_alloc(static_cast<uint16_t>(option_index_capacity * sizeof(option_record))));
  merge.option_lookup =
      static_cast<int16_t*>(mem_alloc(static_cast<uint16_t>(option_lookup_slots * sizeof(int16_t))));
  set_body_buffer_size(merge_body_size);
  merge.saved_new_versions =
      static_cast<int32_t*>(mem_alloc(static_cast<uint16_t>(version_capacity * sizeof(int32_t))));
}

// A path that does not fit DOS's 80 bytes cannot be opened; cutting it would
// open another file, so it fails as its open would.
bool fits_a_path(const char* path) { return std::strlen(path) <= merge_path_capacity; }

void take_arguments(const char* old_path, const char* new_path, const char* output_path,
                    const char* update_language) {
  if (!fits_a_path(new_path)) fatal_dos_message(dos_error_path_not_found, "Can't open %s for input!", new_path);
  if (!fits_a_path(old_path)) fatal_dos_message(dos_error_path_not_found, "Can't open %s for input!", old_path);
  if (!fits_a_path(output_path)) fatal_dos_message(dos_error_path_not_found, "Can't open %s for output!", output_path);
  bounded_copy(merge.old_path, old_path, sizeof merge.old_path);
  bounded_copy(merge.new_path, new_path, sizeof merge.new_path);
  bounded_copy(merge.output_path, output_path, sizeof merge.output_path);
  bounded_copy(merge.update_language, update_language == nullptr ? "" : update_language,
               sizeof merge.update_language);
}

void open_merge_files() {
  merge.new_file.reset(dos_fopen(merge.new_path, "rb"));
  if (!merge.new_file) fatal_dos_message(dos_last_error(), "Can't open %s for input!", merge.new_path);
  merge.old_file.reset(dos_fopen(merge.old_path, "rb"));
  if (!merge.old_file) {
    // No old copy under its work name: the installed file itself becomes it.
    if (dos_rename(merge.output_path, merge.old_path) != 0) {
      fatal_dos_message(dos_last_error(), "Error in renaming %s to %s!", merge.output_path, merge.old_path);
    }
    merge.old_file.reset(dos_fopen(merge.old_path, "rb"));
    if (!merge.old_file) fatal_dos_message(dos_last_error(), "Can't open %s for input!", merge.old_path);
  }
  merge.output_file.reset(dos_fopen(merge.output_path, "wb"));
  if (!merge.output_file) fatal_dos_message(dos_last_error(), "Can't open %s for output!", merge.output_path);
  attach_input(&merge.new_input, merge.new_file.get());
  attach_input(&merge.old_input, merge.old_file.get());
  attach_output(&merge.output, merge.output_file.get());
}

// A stopped merge still leaves what it had written, as the run had it.
void flush_output_quietly() {
  if (merge.output_file) {
    dos_fwrite(merge.output.block, 1, static_cast<size_t>(merge.output.length), merge.output_file.get());
  }
  merge.output.length = 0;
}

// However the merge ends, the files are closed and the language names freed,
// so that the next merge starts clean.
void release_merge_files() {
  flush_output_quietly();
  merge.output_file.reset();
  merge.old_file.reset();
  merge.new_file.reset();
  for (int16_t i = 0; i < merge.language_count; ++i) {
    std::free(merge.language_list[i]);
    merge.language_list[i] = nullptr;
  }
  merge.language_count = 0;
  merge.old_language_count = 0;
  merge.observer = nullptr;
  scanner.current_input = nullptr;
}

struct merge_files_guard {
  merge_files_guard() = default;
  merge_files_guard(const merge_files_guard&) = delete;
  merge_files_guard& operator=(const merge_files_guard&) = delete;
  ~merge_files_guard() { release_merge_files(); }
};

void write_option_head() {
  message_output* out = &merge.output;
  write_text(out, scanner.preceding_text);
  write_text(out, "\r\n");
  write_text(out, scanner.option_name);
  write_text(out, " {");
}

void merge_new_options() {
  merge.option_counter = 0;
  scanner.current_input = &merge.new_input;
  while (scan_next_option(first_text::skip)) {
    check_option_limit();
    scan_alternate_versions();
    read_rest_of_line();
    const bool is_language = same_text_nocase(scanner.option_name, "LANGUAGE") != 0;
    if (merge.option_counter == 0) take_new_languages(is_language);
    if (is_language) {
      if (merge.option_counter != 0) {
        fatal_message("In %s, LANGUAGE{} must be the very first option", merge.new_path);
      }
    } else {
      write_option_head();
      merge_with_old_option();
    }
    ++merge.option_counter;
  }
}

// A read that fails ends its file early for the scanner: what follows the bad
// place would be left out of the output without a word.
void stop_if_a_read_failed(const dos_file_handle& file, const char* path) {
  if (dos_ferror(file.get())) fatal_dos_message(dos_last_error(), "Error in reading %s!", path);
}

void tell_merge_finished() {
  const merge_languages languages{merge.language_list, merge.language_map, merge.language_count,
                                  merge.update_language};
  merge.observer->merge_finished(languages);
}

}  // namespace

void merge_text_blocks(const char* old_path, const char* new_path, const char* output_path,
                       const char* update_language, merge_observer* observer) {
  if (merge.option_index == nullptr) set_up_merge();
  take_arguments(old_path, new_path, output_path, update_language);
  merge_files_guard guard;
  merge.observer = observer;
  open_merge_files();
  index_old_options();
  stop_if_a_read_failed(merge.old_file, merge.old_path);
  merge_new_options();
  stop_if_a_read_failed(merge.old_file, merge.old_path);
  stop_if_a_read_failed(merge.new_file, merge.new_path);
  if (merge.observer != nullptr) tell_dropped_options();
  // The last buffered bytes reach the disk at the close: a failure there is
  // as much a full disk as one in the middle.
  flush_output(&merge.output);
  if (dos_fclose(merge.output_file.release()) != 0) fatal_message("Disk full!");
  if (merge.observer != nullptr) tell_merge_finished();
}
