// A version text taken from a file to the output. Reading it undoes its
// escapes and drops its CRs, and writing it adds them again; for most texts
// that gives back the very bytes of the file, and those are copied as they are.
#include "msgfile/byte_marks.h"
#include "msgfile/scanner.h"

namespace {

// Bytes a window needs: 64 and the one after them, which may finish an
// escape or a CR LF begun in the last.
constexpr int window_bytes = 65;

// What copy_window found in 64 bytes of a text.
struct window_copy {
  int bytes = 0;       // taken from the file as they are, up to the "}" when closed
  int characters = 0;  // what reading them would have stored
  bool closed = false;  // the text's "}" lies among them
};

// Reading and writing give back bytes of the file unchanged where every
// tilde escapes a "~" or "}", every CR comes just before a LF and every LF
// just after a CR, and there is no NUL. The window starts where no escape is
// under way; false when its text is not of that kind up to its end or "}".
bool copy_window(const unsigned char* from, window_copy* copy) {
  const window_of_64 window(from);
  const text_in_window text(window);
  const uint64_t returns = window.marks('\r') & text.inside;
  const uint64_t line_feeds = window.marks('\n') & text.inside;
  const uint64_t changed = (window.marks('\0') | (text.escaped & ~(text.tildes | text.braces))) & text.inside;
  if (changed != 0 || (returns << 1) != line_feeds) return false;
  copy->bytes = text.length;
  copy->closed = text.closed;
  // An escape or a CR LF that the window's last byte begins ends in byte 64.
  if (text.length == 64 && (text.last_escapes || (returns >> 63) != 0)) {
    const unsigned char after = from[64];
    const bool kept = text.last_escapes ? (after == '~' || after == '}') : after == '\n';
    if (!kept) return false;
    copy->bytes = 65;
  }
  // A CR and a tilde that escapes are dropped: one count for both.
  const uint64_t dropped = returns | (text.tildes & ~text.escaped & text.inside);
  copy->characters = copy->bytes - count_marks(dropped);
  return true;
}

}  // namespace

void copy_version(message_input* file, int32_t offset, message_output* out) {
  input_seek(file, offset);
  // A text is cut where reading would cut it: a run that takes it past the
  // buffer is read.
  int room = static_cast<int>(scanner.body_size) - 1;
  // The windows taken as they are wait in the block from run_start on and go
  // out in one move, before the block changes and when the text ends.
  int32_t run_start = file->next;
  const auto write_run = [&] {
    output_write(out, reinterpret_cast<const char*>(file->block + run_start), static_cast<size_t>(file->next - run_start));
  };
  for (;;) {
    if (file->block_length - file->next < window_bytes) {
      write_run();
      if (!fill_input(file) || file->block_length - file->next < window_bytes) break;
      run_start = file->next;
    }
    window_copy copy;
    if (!copy_window(file->block + file->next, &copy) || copy.characters > room) {
      write_run();
      break;
    }
    room -= copy.characters;
    file->next += copy.bytes;
    if (copy.closed) {
      write_run();
      ++file->next;
      return;
    }
  }
  // The rest of the text, read and written as such.
  read_body_up_to(file, scanner.body_buffer, room);
  write_body(out);
}
