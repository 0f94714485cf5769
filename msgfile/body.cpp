// Version texts: reading them with their escapes undone and CRs removed, and
// writing them back with CR LF line ends and escapes added; built for each
// instruction set of scan_isa.h.
#include <algorithm>
#include <bit>
#include <cstring>

#include "msgfile/byte_marks.h"
#include "msgfile/scanner.h"
#include "msgfile/scan_isa.h"

SCANS_TARGET_BEGIN
namespace scans_for_this_set {
namespace {

// The characters a kept text is scanned for: its end, the escape and a CR.
// Everything between them is taken as it is.
bool is_special(unsigned char c) { return c == '}' || c == '~' || c == '\r'; }

// Bit i is set where byte i of the sixteen is a special character.
unsigned special_marks(byte_chunk chunk) {
  return bytes_equal_to(chunk, '}') | bytes_equal_to(chunk, '~') | bytes_equal_to(chunk, '\r');
}

// The first "}" from from on that no tilde takes, or end; escaped tells
// whether from is taken by a tilde before it, and is left telling the same of end.
const unsigned char* find_closing_brace(const unsigned char* from, const unsigned char* end, bool* escaped) {
  for (; end - from >= 64; from += 64) {
    const window_of_64 window(from);
    // Most windows of a text hold neither: nothing to work out.
    if (!*escaped && !window.has_either('}', '~')) continue;
    const uint64_t closing = window.marks('}') & ~escaped_marks(window.marks('~'), escaped);
    if (closing != 0) return from + std::countr_zero(closing);
  }
  for (; from < end; ++from) {
    if (*escaped) {
      *escaped = false;
    } else if (*from == '~') {
      *escaped = true;
    } else if (*from == '}') {
      return from;
    }
  }
  return end;
}

}  // namespace

// A skipped text only needs its end: the first "}" that no tilde escapes.
bool skip_version_text(message_input* file) {
  bool escaped = false;  // the next byte is taken by a tilde
  for (;;) {
    if (file->next == file->block_length && !fill_input(file)) return false;
    const unsigned char* const end = file->block + file->block_length;
    const unsigned char* const brace = find_closing_brace(file->block + file->next, end, &escaped);
    if (brace != end) {
      file->next = static_cast<int32_t>(brace + 1 - file->block);
      return true;
    }
    file->next = file->block_length;
  }
}

namespace {

// The text being gathered: characters beyond limit are dropped without notice.
struct body_text {
  char* destination;
  int limit;          // characters that fit beside the NUL
  int count = 0;

  void store(unsigned char c) {
    if (count >= limit) return;
    destination[count] = static_cast<char>(c);
    ++count;
  }
  void store_run(const unsigned char* from, const unsigned char* to) {
    const int stored = std::clamp(limit - count, 0, static_cast<int>(to - from));
    std::memcpy(destination + count, from, static_cast<size_t>(stored));
    count += stored;
  }
  // Stores the plain characters from the position on and returns the first
  // special one (or end). Sixteen at a time while the text has room for a
  // whole chunk: the bytes stored past a special one are overwritten or cut off.
  const unsigned char* take_plain_run(const unsigned char* from, const unsigned char* end) {
    for (; end - from >= 16 && limit - count >= 16; from += 16, count += 16) {
      const byte_chunk chunk = load_chunk(from);
      store_chunk(destination + count, chunk);
      const unsigned marks = special_marks(chunk);
      if (marks != 0) {
        const int plain = std::countr_zero(marks);
        count += plain;
        return from + plain;
      }
    }
    const unsigned char* stop = from;
    while (stop < end && !is_special(*stop)) ++stop;
    store_run(from, stop);
    return stop;
  }
  // The character after a "~": an escaped one stands for itself alone; after
  // any other the tilde stays, and that character never starts an escape.
  void store_after_tilde(int c) {
    if (is_escaped_by_tilde(c)) {
      store(static_cast<unsigned char>(c));
      return;
    }
    store('~');
    if (c != '\r') store(static_cast<unsigned char>(c));
  }
  // Stores up to 64 bytes from from on: the bytes put past them are
  // overwritten or cut off.
  void store_up_to_64(const unsigned char* from, int bytes) {
    copy_up_to_64(destination + count, from, bytes);
    count += bytes;
  }
  // Takes the 64 bytes from from on and returns where the next 64 start, or
  // the "}" that ends the text (closed is then set). The bytes dropped are
  // marked first: every CR, and every tilde that escapes one of its own
  // characters; the runs between them are stored whole. It needs 128 bytes of
  // input and of room.
  const unsigned char* take_64(const unsigned char* from, bool* closed) {
    const window_of_64 window(from);
    const text_in_window text(window);
    const uint64_t escapable = text.tildes | text.braces | window.marks('|', ']');
    const uint64_t before_escapable = escapable >> 1 | uint64_t{is_escaped_by_tilde(from[64])} << 63;
    uint64_t dropped = (window.marks('\r') | (text.tildes & ~text.escaped & before_escapable)) & text.inside;
    int run = 0;
    for (; dropped != 0; dropped &= dropped - 1) {
      const int at = std::countr_zero(dropped);
      store_up_to_64(from + run, at - run);
      run = at + 1;
    }
    store_up_to_64(from + run, text.length - run);
    if (text.closed) {
      *closed = true;
      return from + text.length;
    }
    if (!text.last_escapes) return from + 64;
    // the last byte is a tilde that takes the next one, which is kept unless a CR
    if (from[64] != '\r') store(from[64]);
    return from + 65;
  }
  // Takes the text's bytes up to its "}" or a "~" at end - 1 and returns that
  // one, or end: CRs are dropped and escapes undone on the way.
  const unsigned char* take_kept_bytes(const unsigned char* from, const unsigned char* end) {
    for (;;) {
      if (end - from >= 128 && limit - count >= 128) {
        bool closed = false;
        from = take_64(from, &closed);
        if (closed) return from;
        continue;
      }
      from = take_plain_run(from, end);
      if (from == end || *from == '}') return from;
      if (*from == '~') {
        if (end - from < 2) return from;
        store_after_tilde(from[1]);
        from += 2;
      } else {
        ++from;  // a CR is dropped
      }
    }
  }
};
// A LF goes out as CR LF, a "}" or "~" after a tilde.
bool needs_more_than_itself(char c) { return c == '\n' || c == '}' || c == '~'; }

}  // namespace

bool read_version_text(message_input* file, char* destination, int limit) {
  body_text text{destination, limit};
  bool closed = false;
  for (;;) {
    if (file->next == file->block_length && !fill_input(file)) break;
    const unsigned char* const start = file->block + file->next;
    const unsigned char* const end = file->block + file->block_length;
    const unsigned char* at = text.take_kept_bytes(start, end);
    file->next = static_cast<int32_t>(at - file->block);
    if (at == end) continue;
    ++file->next;
    if (*at == '}') {
      closed = true;
      break;
    }
    // a "~" as the block's last byte: the escaped character is in the next one
    const int escaped = input_getc(file);
    if (escaped == end_of_file) {
      text.store('~');
      break;
    }
    text.store_after_tilde(escaped);
  }
  if (text.limit >= 0) destination[text.count] = '\0';
  scanner.body_length = text.count;
  return closed;
}

void write_body_buffer(message_output* out) {
  // Sixteen bytes at a time while they lie inside body_buffer and the block
  // has room for them and a pair: the NUL is found with the characters that
  // need more than themselves, and the bytes put past it are overwritten.
  const char* text = scanner.body_buffer;
  const char* const buffer_end = text + scanner.body_size;
  int32_t length = out->length;
  for (;;) {
    if (buffer_end - text >= 16 && stream_block_size - length >= 18) {
      const byte_chunk chunk = load_chunk(text);
      store_chunk(out->block + length, chunk);
      const unsigned marks = bytes_equal_to(chunk, '\n') | bytes_equal_to(chunk, '}') | bytes_equal_to(chunk, '~') |
                             bytes_equal_to(chunk, '\0');
      if (marks == 0) {
        text += 16;
        length += 16;
        continue;
      }
      const int plain = std::countr_zero(marks);
      text += plain;
      length += plain;
      if (*text == '\0') break;
      out->block[length] = *text == '\n' ? '\r' : '~';
      out->block[length + 1] = *text++;
      length += 2;
      continue;
    }
    // by the end of the buffer or of the block: one character at a time
    out->length = length;
    const char c = *text++;
    if (c == '\0') return;
    if (needs_more_than_itself(c)) output_putc(out, c == '\n' ? '\r' : '~');
    output_putc(out, c);
    length = out->length;
  }
  out->length = length;
}

}  // namespace scans_for_this_set
SCANS_TARGET_END
