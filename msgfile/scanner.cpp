// The option scanner: preceding text, name and version list of one option at a
// time, and the rest of its line.
#include "msgfile/scanner.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "support/fatal.h"
#include "support/mem.h"
#include "support/text.h"

scanner_state scanner;

namespace {

// A run of letters and digits is kept up to 9 characters, one more than a
// name may have, so that a name that is too long can be told.
constexpr int name_run_capacity = option_name_capacity + 1;

bool is_blank(int c) { return c != end_of_file && is_white_space(static_cast<char>(c)); }

// Skips the blanks before the next option, counting the indentation of the
// line its text starts on. Returns the first character that is not blank.
int skip_to_option_text(input_cursor& cursor) {
  int16_t indentation = 0;
  int c = cursor.get();
  while (is_blank(c)) {
    indentation = (c == '\n') ? int16_t{0} : static_cast<int16_t>(indentation + 1);
    c = cursor.get();
  }
  scanner.indentation = indentation;
  return c;
}

// Reads the preceding text from its stored-th character on, and the name run,
// up to the "{" of the option whose text begins with c. Returns the
// characters stored, or end_of_file. The name is the last run of letters and
// digits before the "{"; a blank resets the fill position but leaves the
// run, so "NAME {" keeps NAME.
int read_option_text(input_cursor& cursor, int c, int stored, char* name, int32_t* run_length) {
  char* const text = scanner.preceding_text;
  int name_fill = 0;
  int32_t run = 0;  // the name and the blanks up to the "{"
  bool previous_was_blank = true;
  while (c != '{') {
    if (c == end_of_file) {
      text[0] = '\0';
      return end_of_file;
    }
    if (stored < preceding_text_capacity) text[stored++] = static_cast<char>(c);
    if (!is_ascii_letter_or_digit(c)) {
      name_fill = 0;
    } else if (name_fill < name_run_capacity) {
      name[name_fill++] = static_cast<char>(c);
      name[name_fill] = '\0';
    }
    const bool blank = is_blank(c);
    run = (previous_was_blank && !blank) ? 1 : run + 1;
    previous_was_blank = blank;
    c = cursor.get();
  }
  text[stored] = '\0';
  *run_length = run;
  return stored;
}

}  // namespace

bool is_level_option(const char* name) { return starts_with_nocase("LEVEL", name) && all_digits(name + 5); }

void set_body_buffer_size(uint16_t size) {
  if (scanner.version_list == nullptr) {
    scanner.version_list =
        static_cast<int32_t*>(mem_alloc_zeroed(static_cast<uint16_t>(version_capacity * sizeof(int32_t))));
  }
  scanner.body_size = size;
  std::free(scanner.body_buffer);
  scanner.body_buffer = static_cast<char*>(mem_alloc(size));
  if (size > 0) scanner.body_buffer[0] = '\0';
}

bool scan_next_option(first_text first) {
  message_input* in = scanner.current_input;
  char name[name_run_capacity + 1] = {};
  int32_t run_length = 0;
  int32_t first_line_start = 0;
  int stored = 0;
  {
    input_cursor cursor(in);
    const int c = skip_to_option_text(cursor);
    if (c == end_of_file) return false;
    // The indentation of the preceding text's first line is kept, one space a
    // blank (none once the count has wrapped past 32,767).
    const int indentation = std::clamp<int>(scanner.indentation, 0, preceding_text_capacity);
    std::memset(scanner.preceding_text, ' ', static_cast<size_t>(indentation));
    first_line_start = cursor.tell() - 1 - scanner.indentation;
    stored = read_option_text(cursor, c, indentation, name, &run_length);
    if (stored == end_of_file) return false;
  }
  char* text = scanner.preceding_text;

  if (std::strlen(name) > option_name_capacity) {
    name[option_name_capacity] = '\0';
    fatal_message("Option name \"%s...\" is too long in %s", name, scanner.file_label);
  }
  bounded_copy(scanner.option_name, name, sizeof scanner.option_name);

  // The text ends two bytes before the name run: the CR LF ending the line
  // before the name line is not part of it.
  const int32_t version_offset = input_tell(in);
  int32_t kept = (version_offset - 1) - run_length - 2 - first_line_start;
  if (kept < 0) kept = 0;
  if (kept > stored) kept = stored;
  text[kept] = '\0';

  scanner.version_list[0] = version_offset;
  input_keep_from(in, version_offset);
  if (!read_body(in, first == first_text::read ? scanner.body_buffer : nullptr)) {
    fatal_message("After \"%s {\", we can't find a normal \"}\" in %s", scanner.option_name, scanner.file_label);
  }
  scanner.current_character = 0;
  return true;
}

int16_t scan_alternate_versions(version_text_taker* taker) {
  message_input* in = scanner.current_input;
  int16_t slot = 0;
  bool text_just_read = true;  // version 0 was
  for (;;) {
    const int c = input_getc(in);
    if (c == ',') {
      if (++slot == version_capacity) {
        fatal_message("There are more than %d languages defined for option\n%s in %s.", version_capacity,
                      scanner.option_name, scanner.file_label);
      }
      scanner.version_list[slot] = 0;
      text_just_read = false;
    } else if (c == '{') {
      if (text_just_read) {
        fatal_message("The alternate language versions of %s in %s\nneed to be separated by commas",
                      scanner.option_name, scanner.file_label);
      }
      scanner.version_list[slot] = input_tell(in);
      if (taker != nullptr) {
        taker->take(slot, in);
      } else {
        read_body(in, nullptr);  // end of file here just ends the text
      }
      text_just_read = true;
    } else {
      scanner.version_count = static_cast<int16_t>(slot + 1);
      scanner.current_character = static_cast<int16_t>(c);
      return scanner.current_character;
    }
  }
}

void read_rest_of_line() {
  // Kept on purpose: the character read after the 128th stored one is dropped,
  // and the rest of a longer line is scanned on as the next option's preceding text.
  input_cursor cursor(scanner.current_input);
  int stored = 0;
  int c = scanner.current_character;
  while (c != end_of_file && c != '\n' && stored < rest_of_line_capacity) {
    if (c != '\r' && c != '\0') scanner.rest_of_line[stored++] = static_cast<char>(c);
    c = cursor.get();
  }
  scanner.rest_of_line[stored] = '\0';
}
