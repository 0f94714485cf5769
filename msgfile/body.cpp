// Version texts: reading them with their escapes undone and CRs removed, and
// writing them back with CR LF line ends and escapes added.
#include <cstdio>

#include "msgfile/scanner.h"
#include "platform/dos/dos.h"
#include "support/fatal.h"

namespace {

// "~" before one of these stands for the character alone.
bool is_escaped_by_tilde(int c) { return c == '~' || c == '}' || c == '|' || c == ']'; }

}  // namespace

bool read_body(dos_file* file, char* destination) {
  const int limit = static_cast<int>(scanner.body_size) - 1;  // characters that fit beside the NUL
  int count = 0;
  bool escape = false;
  bool previous_was_counted = false;  // the character before this one took a place
  bool closed = false;
  for (;;) {
    const int c = dos_fgetc(file);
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

void load_version(dos_file* file, int32_t offset) {
  dos_fseek(file, offset, SEEK_SET);
  read_body(file, scanner.body_buffer);
}

void write_byte(dos_file* out, char c) {
  if (dos_fputc(static_cast<unsigned char>(c), out) == -1) fatal_message("Disk full!");
}

void write_text(dos_file* out, const char* text) {
  for (; *text != '\0'; ++text) write_byte(out, *text);
}

void write_body(dos_file* out) {
  for (const char* text = scanner.body_buffer; *text != '\0'; ++text) {
    if (*text == '\n') {
      write_byte(out, '\r');
    } else if (*text == '}' || *text == '~') {
      write_byte(out, '~');
    }
    write_byte(out, *text);
  }
}
