// One option of the new file written to the output: its versions language by
// language, from the new file alone or merged with the old option of its name.
#include <algorithm>
#include <cstdio>

#include "msgfile/merge_state.h"
#include "support/copy_bytes.h"
#include "support/fatal.h"
#include "support/text.h"

namespace {

constexpr int end_marker_width = 24;  // characters of the preceding text that can hold END_UPD

// The comma rule of a version list: language 0's text follows the "{" that is
// already written; a missing later language becomes a comma that is written
// only when a present one follows, so trailing absent versions add nothing.
struct version_list_writer {
  message_output* out;
  int16_t pending_commas = 0;

  // Writes the version at offset of file as language i's.
  void present(int16_t i, message_input* file, int32_t offset) {
    for (; pending_commas > 0; --pending_commas) output_putc(out, ',');
    if (i != 0) write_text(out, ",{");
    copy_version(file, offset, out);
    output_putc(out, '}');
  }
  void absent(int16_t i) {
    if (i == 0) {
      output_putc(out, '}');
    } else {
      ++pending_commas;
    }
  }
};

bool new_version_of(int16_t i, const int32_t* versions, int16_t count, int32_t* offset) {
  const int16_t j = merge.language_map[i];
  if (j == -1 || j >= count || versions[j] == 0) return false;
  *offset = versions[j];
  return true;
}

// Tells the observer, when there is one, which text of language i went out.
void tell_text_written(int16_t i, text_origin origin, version_place old_text, version_place new_text) {
  if (merge.observer != nullptr) {
    merge.observer->text_written(scanner.option_name, merge.language_list[i], origin, old_text, new_text);
  }
}

bool is_update_language(int16_t i) {
  // UPDATE NEW names no language, not even one whose name is empty.
  return merge.update_language[0] != '\0' && same_text_nocase(merge.language_list[i], merge.update_language);
}

void finish_option_line() {
  write_text(&merge.output, scanner.rest_of_line);
  write_text(&merge.output, "\r\n\r\n");
}

// An option that only the new file has: every language from the new file.
void write_new_versions() {
  message_input* in = &merge.new_input;
  const int32_t resume = input_tell(in);
  version_list_writer writer{&merge.output};
  for (int16_t i = 0; i < merge.language_count; ++i) {
    int32_t offset = 0;
    if (new_version_of(i, scanner.version_list, scanner.version_count, &offset)) {
      tell_text_written(i, text_origin::new_file, {}, {in, offset});
      writer.present(i, in, offset);
    } else {
      writer.absent(i);
    }
  }
  input_seek(in, resume);
  finish_option_line();
}

// END_UPD as the whole preceding text of a LEVEL option (LEVEL and digits only).
bool ends_the_updates() {
  if (!is_level_option(scanner.option_name)) return false;
  char marker[end_marker_width + 1];
  bounded_copy(marker, skip_blanks(scanner.preceding_text), sizeof marker);
  trim_trailing(marker);
  return same_text_nocase(marker, "END_UPD") != 0;
}

// The old options from record on, which the output now holds as they are.
void tell_options_carried(int16_t record) {
  for (; record < merge.old_option_count; ++record) {
    const char* name = merge.option_index[record].name;
    merge.old_option_in_output[find_old_option(name)] = true;
    merge.observer->option_carried(name);
  }
}

// From the old option on, the old file goes to the output unchanged and the
// new file is not read further.
void copy_rest_of_old_file(int16_t record) {
  if (merge.observer != nullptr) tell_options_carried(record);
  const int32_t old_offset = merge.option_index[record].offset;
  dos_file* old = merge.old_file.get();
  input_seek_end(&merge.new_input);
  flush_output(&merge.output);
  dos_fseek(old, 0, SEEK_END);
  const int32_t remaining = dos_ftell(old) - old_offset;
  dos_fseek(old, old_offset, SEEK_SET);
  // A short copy leaves the operator's later options out: that is a full disk too.
  if (copy_file_bytes(old, merge.output_file.get(), remaining) != remaining) fatal_message("Disk full!");
}

// The languages of an option that the old file has too, written as the old
// option's version list is scanned: an old text that is kept goes out when
// the scan reaches it, so that it is read once. The index pass has scanned
// the same list already, so the scan cannot stop the run halfway.
class old_option_writer final : public version_text_taker {
 public:
  void take(int16_t slot, message_input* old) override {
    write_languages_without_old_text(slot);
    if (slot >= merge.language_count) {
      read_body(old, nullptr);  // a version of no known language
      return;
    }
    int32_t new_offset = 0;
    const bool has_new = new_version_of(slot, merge.saved_new_versions, merge.saved_new_count, &new_offset);
    const version_place old_text{old, input_tell(old)};
    const version_place new_text{has_new ? &merge.new_input : nullptr, new_offset};
    if (has_new && is_update_language(slot)) {
      tell_text_written(slot, text_origin::new_file, old_text, new_text);
      writer_.present(slot, new_text.file, new_text.offset);
      read_body(old, nullptr);
    } else {
      tell_text_written(slot, text_origin::old_file, old_text, new_text);
      writer_.present(slot, old, old_text.offset);
    }
    next_language_ = static_cast<int16_t>(slot + 1);
  }

  // Writes the languages up to end that the old option has no text for.
  void write_languages_without_old_text(int16_t end) {
    for (; next_language_ < std::min(end, merge.language_count); ++next_language_) {
      int32_t new_offset = 0;
      if (new_version_of(next_language_, merge.saved_new_versions, merge.saved_new_count, &new_offset)) {
        tell_text_written(next_language_, text_origin::new_file, {}, {&merge.new_input, new_offset});
        writer_.present(next_language_, &merge.new_input, new_offset);
      } else {
        writer_.absent(next_language_);
      }
    }
  }

 private:
  version_list_writer writer_{&merge.output};
  int16_t next_language_ = 0;
};

void merge_versions(int32_t old_offset) {
  message_input* old = &merge.old_input;
  message_input* in = &merge.new_input;
  merge.saved_new_count = scanner.version_count;
  std::copy(scanner.version_list, scanner.version_list + scanner.version_count, merge.saved_new_versions);

  const int32_t resume = input_tell(in);
  scanner.current_input = old;
  input_seek(old, old_offset);
  input_keep_from(old, old_offset);
  old_option_writer writer;
  writer.take(0, old);
  scan_alternate_versions(&writer);
  writer.write_languages_without_old_text(merge.language_count);
  finish_option_line();
  input_seek(in, resume);
  scanner.current_input = in;
}

}  // namespace

void merge_with_old_option() {
  const int16_t record = find_next_old_option(scanner.option_name);
  if (record == -1) {
    write_new_versions();
    return;
  }
  if (ends_the_updates()) {
    copy_rest_of_old_file(record);
  } else {
    if (merge.observer != nullptr) merge.old_option_in_output[record] = true;
    merge_versions(merge.option_index[record].offset);
  }
}
