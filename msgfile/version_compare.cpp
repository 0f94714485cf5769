// Whether two version texts read the same: escapes undone, CRs dropped and cut
// where reading cuts them, which is what the output would hold of either.
#include <cassert>
#include <cstring>
#include <utility>

#include "msgfile/scanner.h"

namespace {

// Where the texts go apart, what a byte tells of the next character read.
enum class next_character {
  none,        // the text ends: "}", the end of the file, or a NUL, where a written text ends
  itself,      // the byte is that character
  after_tilde, // one of ~}|], or a tilde before another character
  unknown,     // a CR, which reading drops
};

next_character what_comes(int c) {
  if (c == '}' || c == end_of_file || c == '\0') return next_character::none;
  if (c == '~') return next_character::after_tilde;
  if (c == '\r') return next_character::unknown;
  return next_character::itself;
}

enum class comparison { same, different, undecided };

// Where the texts' bytes go apart, outside an escape and with the same
// characters read before: whether the next characters differ.
comparison compare_next(int byte_a, int byte_b) {
  next_character a = what_comes(byte_a);
  next_character b = what_comes(byte_b);
  if (a == next_character::unknown || b == next_character::unknown) return comparison::undecided;
  if (a == next_character::none && b == next_character::none) return comparison::same;
  if (a == next_character::after_tilde) {
    std::swap(a, b);
    std::swap(byte_a, byte_b);
  }
  // A tilde's character may be a "|" or "]" written without one.
  if (b == next_character::after_tilde && a == next_character::itself && is_escaped_by_tilde(byte_a)) {
    return comparison::undecided;
  }
  return comparison::different;
}

// Walks both texts while their bytes are equal, counting the characters that
// reading keeps: equal bytes to the end, or to a NUL, read the same, and so
// do texts that are equal as far as reading holds them.
comparison compare_bytes(message_input* a, message_input* b, int limit) {
  input_cursor in_a(a), in_b(b);
  bool escaped = false;  // the byte before was a tilde that takes this one
  int kept = 0;          // characters that reading keeps of the bytes walked
  for (;;) {
    const int byte_a = in_a.get();
    const int byte_b = in_b.get();
    if (byte_a != byte_b) {
      if (kept >= limit) return comparison::same;
      return escaped ? comparison::undecided : compare_next(byte_a, byte_b);
    }
    if (byte_a == end_of_file || byte_a == '\0' || (byte_a == '}' && !escaped)) return comparison::same;
    if (escaped) {
      // the tilde and its character are one character, or the tilde stays before it
      kept += is_escaped_by_tilde(byte_a) || byte_a == '\r' ? 1 : 2;
      escaped = false;
    } else if (byte_a == '~') {
      escaped = true;
    } else if (byte_a != '\r') {
      ++kept;
    }
  }
}

}  // namespace

bool version_texts_match(message_input* a, int32_t a_offset, message_input* b, int32_t b_offset, char* a_text,
                         char* b_text) {
  assert(a != b);
  const int32_t a_resume = input_tell(a);
  const int32_t b_resume = input_tell(b);
  const int limit = static_cast<int>(scanner.body_size) - 1;
  input_seek(a, a_offset);
  input_seek(b, b_offset);
  comparison result = compare_bytes(a, b, limit);
  if (result == comparison::undecided) {
    input_seek(a, a_offset);
    read_body_up_to(a, a_text, limit);
    input_seek(b, b_offset);
    read_body_up_to(b, b_text, limit);
    result = std::strcmp(a_text, b_text) == 0 ? comparison::same : comparison::different;
  }
  input_seek(a, a_resume);
  input_seek(b, b_resume);
  return result == comparison::same;
}
