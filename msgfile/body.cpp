// Version texts: reading them with their escapes undone and CRs removed, and
// writing them back with CR LF line ends and escapes added.
#include <algorithm>
#include <cstring>

#include "msgfile/scanner.h"

namespace {

// "~" before one of these stands for the character alone.
bool is_escaped_by_tilde(int c) { return c == '~' || c == '}' || c == '|' || c == ']'; }

// Anything but the end of a text, the escape and a CR is stored as it is.
bool is_plain_text(unsigned char c) { return c != '}' && c != '~' && c != '\r'; }

// Takes the run of plain characters at the position, as far as the block
// goes, storing what fits below limit: most of a text is read this way.
void take_plain_run(message_input* file, char* destination, int* count, int limit) {
  const unsigned char* start = file->block + file->next;
  const unsigned char* end = file->block + file->block_length;
  const unsigned char* stop = start;
  while (stop < end && is_plain_text(*stop)) ++stop;
  const int run = static_cast<int>(stop - start);
  const int stored = std::clamp(limit - *count, 0, run);
  if (destination != nullptr) std::memcpy(destination + *count, start, static_cast<size_t>(stored));
  *count += stored;
  file->next += run;
}

}  // namespace

bool read_body(message_input* file, char* destination) {
  const int limit = static_cast<int>(scanner.body_size) - 1;  // characters that fit beside the NUL
  int count = 0;
  bool escape = false;
  bool previous_was_counted = false;  // the character before this one took a place
  bool closed = false;
  for (;;) {
    // A run never ends in a tilde, so the careful path below sees every escape.
    if (!escape) take_plain_run(file, destination, &count, limit);
    const int c = input_getc(file);
    if (c == end_of_file) break;
    if (!escape && c == '}') {
      closed = true;
      break;
    }
    if (escape) {
      // The tilde goes only if it was stored: once the buffer is full it was
      // dropped already, and going back would overwrite the last kept character.
      if (is_escaped_by_tilde(c) && previous_was_counted) --count;
      escape = false;
    } else if (c == '~') {
      escape = true;
    }
    previous_was_counted = false;
    if (c != '\r' && count < limit) {
      if (destination != nullptr) destination[count] = static_cast<char>(c);
      ++count;
      previous_was_counted = true;
    }
  }
  if (destination != nullptr && limit >= 0) destination[count] = '\0';
  return closed;
}

void load_version(message_input* file, int32_t offset) {
  input_seek(file, offset);
  read_body(file, scanner.body_buffer);
}

void write_text(message_output* out, const char* text) { output_write(out, text, std::strlen(text)); }

void write_body(message_output* out) {
  const char* text = scanner.body_buffer;
  for (;;) {
    const size_t plain = std::strcspn(text, "\n}~");
    output_write(out, text, plain);
    text += plain;
    if (*text == '\0') return;
    output_putc(out, *text == '\n' ? '\r' : '~');
    output_putc(out, *text++);
  }
}
