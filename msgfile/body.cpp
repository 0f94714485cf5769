// Version texts: reading them with their escapes undone and CRs removed, and
// writing them back with CR LF line ends and escapes added.
#include "msgfile/scanner.h"

namespace {

// "~" before one of these stands for the character alone.
bool is_escaped_by_tilde(int c) { return c == '~' || c == '}' || c == '|' || c == ']'; }

}  // namespace

bool read_body(message_input* file, char* destination) {
  const int limit = static_cast<int>(scanner.body_size) - 1;  // characters that fit beside the NUL
  int count = 0;
  bool escape = false;
  bool previous_was_counted = false;  // the character before this one took a place
  bool closed = false;
  for (;;) {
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

void write_text(message_output* out, const char* text) {
  for (; *text != '\0'; ++text) output_putc(out, *text);
}

void write_body(message_output* out) {
  for (const char* text = scanner.body_buffer; *text != '\0'; ++text) {
    if (*text == '\n') {
      output_putc(out, '\r');
    } else if (*text == '}' || *text == '~') {
      output_putc(out, '~');
    }
    output_putc(out, *text);
  }
}
