// The languages of a merge: the new file's LANGUAGE option mapped onto the
// list that starts with the old file's languages, and the LANGUAGE option
// written at the top of the output.
#include "msgfile/merge_state.h"
#include "support/fatal.h"
#include "support/mem.h"
#include "support/text.h"

namespace {

bool old_file_starts_with_language() {
  return merge.old_option_count > 0 && same_text_nocase(merge.option_index[0].name, "LANGUAGE");
}

// The names are written as held, without escapes.
void write_language_option() {
  message_output* out = &merge.output;
  write_text(out, "\r\nLANGUAGE {");
  for (int16_t i = 0; i < merge.language_count; ++i) {
    if (i != 0) write_text(out, ",{");
    write_text(out, merge.language_list[i]);
    write_text(out, "}");
  }
  write_text(out, "\r\n\r\n");
}

}  // namespace

void load_language_name(message_input* file, const char* path, int16_t i) {
  if (scanner.version_list[i] == 0) fatal_message("Language name #%d omitted in %s", i, path);
  if (i == 0) {
    load_first_version(file);
  } else {
    load_version(file, scanner.version_list[i]);
  }
}

void register_language(const char* name, int16_t j) {
  for (int16_t i = 0; i < merge.old_language_count; ++i) {
    if (same_text_nocase(merge.language_list[i], name)) {
      merge.language_map[i] = j;
      return;
    }
  }
  if (merge.language_count >= imported_language_limit) {
    fatal_message("Too many languages to import from %s!", merge.new_path);
  }
  merge.language_list[merge.language_count] = mem_strdup(name);
  merge.language_map[merge.language_count] = j;
  ++merge.language_count;
}

void take_new_languages(bool first_option_is_language) {
  if (first_option_is_language) {
    // Kept on purpose: the names after the first are read by seeking, and the
    // scan goes on after the last one, so the rest of its line is read again.
    for (int16_t i = 0; i < scanner.version_count; ++i) {
      load_language_name(&merge.new_input, merge.new_path, i);
      register_language(scanner.body_buffer, i);
    }
  } else {
    // A new file without LANGUAGE holds the first language of the list.
    merge.language_map[0] = 0;
  }
  if (first_option_is_language || old_file_starts_with_language()) write_language_option();
}
