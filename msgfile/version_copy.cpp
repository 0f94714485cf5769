// A version text taken from a file to the output. Reading it undoes its
// escapes and drops its CRs, and writing it adds them again; that gives back
// the bytes of the file but for a few, so the runs between those go out as
// they are and only those few are worked on. Built for each instruction set
// of scan_isa.h, where the set's table is.
#include <algorithm>

#include "msgfile/byte_marks.h"
#include "msgfile/scanner.h"
#include "msgfile/scan_isa.h"

SCANS_TARGET_BEGIN
namespace scans_for_this_set {

// The scans of body.cpp in the same set.
bool skip_version_text(message_input* file);
bool read_version_text(message_input* file, char* destination, int limit);
void write_body_buffer(message_output* out);

namespace {

constexpr int window_bytes = 64;
// A window is put out in runs with copy_up_to_64, which reads and writes 64
// bytes from a run's start, and each of its bytes may go out as two.
constexpr int window_input = 2 * window_bytes;
constexpr int window_output = 3 * window_bytes;

// The bytes of 64 that reading and writing change, in a window that starts
// where no escape is under way. A CR comes back only as the CR of a CR LF, since
// every LF is written after one; a tilde before "~" or "}" comes back, one
// before "|" or "]" does not, and one before anything else is written twice.
// A CR LF that the window's end splits (where a tilde takes the CR) loses its
// CR here and gets it again before the LF in the next window: the same bytes.
struct window_changes {
  int length = 0;          // bytes of the text the window takes, up to its "}" when closed
  bool closed = false;     // the text's "}" lies in the window
  uint64_t dropped = 0;    // bytes that do not go out
  uint64_t preceded = 0;   // bytes that go out after a CR (a LF) or a tilde (a tilde)
  uint64_t stored = 0;     // bytes reading stores, one character each
  uint64_t nuls = 0;       // writing stops at the first
};

// Most windows of most texts: no tilde, "}" or NUL, and every CR the one of a
// CR LF inside the window. Nothing in them changes; returns are their CRs.
bool is_unchanged(const window_of_64& window, uint64_t* returns) {
  if (window.has_one_of('~', '}', '\0')) return false;
  *returns = window.marks('\r');
  return *returns << 1 == window.marks('\n') && *returns >> 63 == 0;
}

// A tilde in byte 63 that takes byte 64 is left to the next window, so that
// every window starts where no escape is under way; so is a CR there that no
// tilde takes, so that a CR LF is kept whole.
window_changes changes_in(const unsigned char* from) {
  const window_of_64 window(from);
  window_changes changes;
  uint64_t returns = 0;
  if (is_unchanged(window, &returns)) {
    changes.length = window_bytes;
    changes.stored = ~returns;
    return changes;
  }
  const text_in_window text(window);
  changes.closed = text.closed;
  changes.length = text.length;
  uint64_t inside = text.inside;
  returns = window.marks('\r') & inside;
  if (!text.closed && (text.last_escapes || ((returns & ~text.escaped) >> 63) != 0)) {
    changes.length = window_bytes - 1;
    inside >>= 1;
    returns &= inside;
  }
  const uint64_t line_feeds = window.marks('\n') & inside;
  changes.dropped = returns & ~(line_feeds >> 1);
  changes.preceded = line_feeds & ~(returns << 1);
  changes.nuls = window.marks('\0') & inside;
  // "~~" and "~}" come back as they are; only the other bytes a tilde takes
  // need the marks of "|" and "]", and most windows have none.
  const uint64_t taken = text.escaped & inside;
  const uint64_t kept_after_tilde = (text.tildes | text.braces) & taken;
  uint64_t escaping = kept_after_tilde >> 1;  // tildes reading drops
  const uint64_t others_after_tilde = taken & ~kept_after_tilde;
  if (others_after_tilde != 0) {
    const uint64_t plain_after_tilde = window.marks('|', ']') & others_after_tilde;
    changes.dropped |= plain_after_tilde >> 1;
    changes.preceded |= (others_after_tilde & ~plain_after_tilde) >> 1;
    escaping |= plain_after_tilde >> 1;
  }
  changes.stored = inside & ~returns & ~escaping;
  return changes;
}

// The marks below bit count.
uint64_t marks_below(int count) { return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1; }

// The place after the first count of the marks.
int after_marks(uint64_t marks, int count) {
  if (count == 0) return 0;
  for (; count > 1; --count) marks &= marks - 1;
  return std::countr_zero(marks) + 1;
}

// Where the window's output ends before the end of its text: at the cut,
// when reading has room for fewer than the stored characters, or at a NUL,
// where writing stops.
int early_end(const window_changes& changes, int stored, int room) {
  const int end = stored > room ? after_marks(changes.stored, room) : changes.length;
  const uint64_t nuls = changes.nuls & marks_below(end);
  return nuls != 0 ? std::countr_zero(nuls) : end;
}

#if defined(QELVO_SCANS_FOR_AVX512)
// Where 32 bytes go among 64 places when the marked ones are preceded by one
// more: a marked byte takes two places, the hole's and its own; any other one.
// The places past the last byte's are not marked.
uint64_t byte_places_of(uint32_t preceded) {
  constexpr uint64_t first_of_pairs = 0x5555555555555555u;
  const uint64_t places = _pdep_u64(preceded, first_of_pairs) | ~first_of_pairs;
  return _pext_u64(~first_of_pairs, places);
}

// Puts 64 places at to: the bytes spread over the byte places, and in each
// other place (a hole) a CR before a LF, a tilde before anything else.
void put_with_holes(char* to, __m512i bytes, uint64_t byte_places) {
  const __m512i spread = _mm512_maskz_expand_epi8(byte_places, bytes);
  const uint64_t holes = ~byte_places;
  const uint64_t returns = holes & _mm512_cmpeq_epi8_mask(spread, _mm512_set1_epi8('\n')) >> 1;
  const __m512i filled = _mm512_mask_blend_epi8(holes, spread, _mm512_set1_epi8('~'));
  _mm512_storeu_si512(to, _mm512_mask_blend_epi8(returns, filled, _mm512_set1_epi8('\r')));
}

// Puts the window's first end bytes, of which the marked ones change, at to
// and returns the end of what it put: in registers, with no branch on where
// the changes are or how many. The bytes that go are compressed together,
// then spread over the places of the output in two halves of 32. One step
// would do where they fill 64 at most, but in a text with escapes that is
// no more foreseeable than a coin, and the mispredicted branch costs more
// than the second half. The changed marks lie below end.
// Inlined in both its callers: a call costs a twentieth of a window.
[[gnu::always_inline]] inline char* put_changed_bytes(const unsigned char* from, int end, uint64_t changed,
                                                      uint64_t dropped, char* to) {
  const uint64_t going = ~dropped & marks_below(end);
  const __m512i kept = _mm512_maskz_compress_epi8(going, _mm512_loadu_si512(from));
  const int kept_count = count_marks(going);
  const uint64_t preceded = _pext_u64(changed & ~dropped, going);
  const auto lower_preceded = static_cast<uint32_t>(preceded);
  const auto upper_preceded = static_cast<uint32_t>(preceded >> 32);
  const int lower_places = 32 + count_marks(lower_preceded);
  put_with_holes(to, kept, byte_places_of(lower_preceded));
  put_with_holes(to + lower_places, _mm512_shuffle_i64x2(kept, kept, _MM_SHUFFLE(3, 2, 3, 2)),
                 byte_places_of(upper_preceded));
  return to + kept_count + count_marks(preceded);
}
#else
// The changes of a window that put_changed_bytes takes with no test of how
// many there are: most windows have no more, and a loop whose count varies by
// window costs a mispredicted branch in nearly every one.
constexpr int changes_without_test = 3;

// Puts the window's first end bytes, of which the marked ones change, at to
// and returns the end of what it put. The runs between them go as they are,
// with no branch on which change it is: the byte put before one is
// overwritten where the change is a drop. The marks lie below end.
// Inlined in both its callers: a call costs a twentieth of a window.
[[gnu::always_inline]] inline char* put_changed_bytes(const unsigned char* from, int end, uint64_t changed,
                                                      uint64_t dropped, char* to) {
  const unsigned char* source = from;  // the next byte to go
  const auto put_run_and_change = [&](uint64_t change) {
    // A change missing from the first ones stands at end and adds nothing.
    const unsigned char* const changing = from + std::min(std::countr_zero(change), end);
    to = copy_up_to_64(to, source, static_cast<int>(changing - source));
    *to = *changing == '\n' ? '\r' : '~';  // a CR before a LF, a tilde before a tilde
    to += (change & ~dropped) != 0;
    source = changing + ((change & dropped) != 0);
  };
  for (int i = 0; i < changes_without_test; ++i, changed &= changed - 1) put_run_and_change(changed & -changed);
  for (; changed != 0; changed &= changed - 1) put_run_and_change(changed & -changed);
  return copy_up_to_64(to, source, static_cast<int>(from + end - source));
}
#endif

// The same into the output's block. By the block's end the bytes go by way
// of a buffer of their own, so that the block is still written whole.
void put_changed_window(const unsigned char* from, int end, uint64_t changed, uint64_t dropped, message_output* out) {
  if (stream_block_size - out->length >= window_output) {
    char* const to = out->block + out->length;
    out->length += static_cast<int32_t>(put_changed_bytes(from, end, changed, dropped, to) - to);
    return;
  }
  char bytes[window_output];
  const char* const bytes_end = put_changed_bytes(from, end, changed, dropped, bytes);
  output_write(out, bytes, static_cast<size_t>(bytes_end - bytes));
}

// Goes past the windows from the file's next byte on that go out as they are,
// while the block holds a whole step and reading has room for every byte of
// one, and returns where the first other one starts. Only the room is kept:
// the run they belong to goes out in one move.
int32_t pass_unchanged_windows(const message_input* file, int* room) {
  const unsigned char* from = file->block + file->next;
  const unsigned char* const last = file->block + file->block_length - window_input;
  int left = *room;
  uint64_t returns = 0;
  for (; from <= last && left >= window_bytes && is_unchanged(window_of_64(from), &returns); from += window_bytes) {
    left -= window_bytes - count_marks(returns);
  }
  *room = left;
  return static_cast<int32_t>(from - file->block);
}

}  // namespace

void copy_version_text(message_input* file, int32_t offset, message_output* out) {
  input_seek(file, offset);
  // Reading keeps this many characters; the rest of a longer text is read past.
  int room = static_cast<int>(scanner.body_size) - 1;
  // The bytes that go out unchanged wait in the block from run_start on and
  // go out in one move, before a window that changes, before the block moves
  // and at the end.
  int32_t run_start = file->next;
  const auto write_run = [&] {
    const auto waiting = static_cast<size_t>(file->next - run_start);
    if (waiting != 0) output_write(out, reinterpret_cast<const char*>(file->block + run_start), waiting);
    run_start = file->next;
  };
  for (;;) {
    if (file->block_length - file->next < window_input) {
      write_run();
      if (!fill_input(file) || file->block_length - file->next < window_input) break;
      run_start = file->next;
    }
    const unsigned char* const from = file->block + file->next;
    const window_changes changes = changes_in(from);
    const int stored = count_marks(changes.stored);
    int end = changes.length;
    uint64_t changed = changes.dropped | changes.preceded;
    if (stored > room || changes.nuls != 0) {
      end = early_end(changes, stored, room);
      changed &= marks_below(end);
    }
    if (changed != 0) {
      write_run();
      put_changed_window(from, end, changed, changes.dropped, out);
      run_start += end;
    }
    // Most windows are whole: the next one's place is then known before this
    // one's marks are, and does not wait for them.
    if (end == window_bytes) {
      file->next += window_bytes;
    } else {
      file->next += end;
      if (changes.closed || end != changes.length) {
        write_run();
        // What is left of the text up to its "}" does not go out.
        skip_version_text(file);
        return;
      }
    }
    room -= stored;
    // One window with nothing to change is mostly followed by more.
    if (changed == 0) file->next = pass_unchanged_windows(file, &room);
  }
  // The last bytes of a file whose text has no "}", read and written as such.
  read_version_text(file, scanner.body_buffer, room);
  write_body_buffer(out);
}

extern const text_scans scans = {scans_set_name, skip_version_text, read_version_text, write_body_buffer, copy_version_text};

}  // namespace scans_for_this_set
SCANS_TARGET_END
