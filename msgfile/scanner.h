// The message file scanner: walks a .MSG file option by option, and reads and
// writes version texts with their escapes.
#pragma once

#include <cstdint>

#include "msgfile/stream.h"

// Capacities of the scanner's fixed buffers, as the message file format sets them.
constexpr int preceding_text_capacity = 1000;  // longer preceding texts keep their first 1000
constexpr int option_name_capacity = 8;        // one to eight letters and digits
constexpr int version_capacity = 100;          // at most 99 commas in one version list
constexpr int rest_of_line_capacity = 128;     // the character after the 128th is dropped
constexpr int end_of_file = -1;

struct scanner_state {
  message_input* current_input = nullptr;    // the message file being scanned (not owned)
  const char* file_label = "the .MSG file";  // names the file in the scanner's own messages
  char preceding_text[preceding_text_capacity + 1] = {};  // free text before the option's name line
  char option_name[option_name_capacity + 1] = {};        // as spelled in the file
  int32_t* version_list = nullptr;  // offset of each version's text (after its "{"); 0 = absent
  int16_t version_count = 0;        // version slots of the current option, 1 to 100
  char* body_buffer = nullptr;      // one version's text, escapes undone, CRs removed
  uint16_t body_size = 0;           // capacity of body_buffer, terminator included
  int32_t body_length = 0;          // characters the last text read stored, a NUL among them ends it early
  char rest_of_line[rest_of_line_capacity + 1] = {};  // after the version list, CR and NUL removed
  int16_t current_character = 0;    // ended the version list; -1 is end of file
  int16_t indentation = 0;          // blanks read since the last LF before the option began
};

extern scanner_state scanner;

// Allocates version_list on first use and a new body_buffer of size bytes.
void set_body_buffer_size(uint16_t size);

// Reads the preceding text, the name and version 0 of the next option of
// current_input; false at end of file. The merge has version 0 skipped: it
// reads the texts it writes again by offset, and load_first_version reads
// version 0 where it is needed.
enum class first_text { read, skip };
bool scan_next_option(first_text first = first_text::read);

// Takes each further version's text from the file's position to its "}" as
// the scan reaches it, in place of skipping it.
struct version_text_taker {
  virtual void take(int16_t slot, message_input* file) = 0;

 protected:
  ~version_text_taker() = default;
};

// Records the offsets of the further versions and skips their texts, or hands
// them to taker; returns the character that ended the version list (-1 at end
// of file).
int16_t scan_alternate_versions(version_text_taker* taker = nullptr);

// rest_of_line from the current character to the end of the line; consumes the LF.
void read_rest_of_line();

// "~" before one of these in a version text stands for the character alone.
inline bool is_escaped_by_tilde(int c) { return c == '~' || c == '}' || c == '|' || c == ']'; }

// Reads one version text from the file's position into destination (body_size
// bytes) or skips it when destination is null. True when it ended at its "}".
bool read_body(message_input* file, char* destination);
// The same with room for limit characters beside the NUL, however big body_size is.
bool read_body_up_to(message_input* file, char* destination, int limit);

// Seeks to a version_list offset and reads that version into body_buffer.
void load_version(message_input* file, int32_t offset);

// Reads version 0 of the option just scanned into body_buffer; the scan goes
// on from where it was.
void load_first_version(message_input* file);

// A LEVEL option: "LEVEL" in any case followed by digits only, or by nothing.
bool is_level_option(const char* name);

// Writes body_buffer with CR before LF and a tilde before "}" and "~".
void write_body(message_output* out);

// Writes the version text at offset as load_version and write_body would:
// its bytes go out as they are but for the few that reading and writing
// change. body_buffer holds the end of the text only where the file ends
// inside it.
void copy_version(message_input* file, int32_t offset, message_output* out);

// True when the version texts at the offsets of two files read the same, as
// read_body would hold them; a_text and b_text (body_size bytes each) take the
// texts when their bytes alone do not tell. Both files are left where they were.
bool version_texts_match(message_input* a, int32_t a_offset, message_input* b, int32_t b_offset, char* a_text,
                         char* b_text);

// Writes a text as it is; a write that fails stops the run with "Disk full!".
void write_text(message_output* out, const char* text);
