// Bit masks of where characters lie in a run of a version text's bytes, and
// which of them a tilde takes: the scans of read_body, write_body and
// copy_version work on these, sixteen or sixty-four bytes at a time.
#pragma once

#include <bit>
#include <cstdint>

// SSE2 compares sixteen bytes in one step; without it (or with the build's
// QELVO_PORTABLE_SCANS) plain C++ gives the same marks a byte at a time.
#if defined(__SSE2__) && !defined(QELVO_PORTABLE_SCANS)
#include <emmintrin.h>

using byte_chunk = __m128i;

inline byte_chunk load_chunk(const void* from) { return _mm_loadu_si128(static_cast<const __m128i*>(from)); }
inline void store_chunk(void* to, byte_chunk chunk) { _mm_storeu_si128(static_cast<__m128i*>(to), chunk); }

// Bit i is set where byte i of the sixteen is c.
inline unsigned bytes_equal_to(byte_chunk chunk, char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(c))));
}
// Bit i is set where byte i of the sixteen is c or d.
inline unsigned bytes_equal_to_either(byte_chunk chunk, char c, char d) {
  const __m128i either = _mm_or_si128(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)), _mm_cmpeq_epi8(chunk, _mm_set1_epi8(d)));
  return static_cast<unsigned>(_mm_movemask_epi8(either));
}
#else
#include <cstring>

struct byte_chunk {
  unsigned char bytes[16];
};

inline byte_chunk load_chunk(const void* from) {
  byte_chunk chunk;
  std::memcpy(chunk.bytes, from, sizeof chunk.bytes);
  return chunk;
}
inline void store_chunk(void* to, byte_chunk chunk) { std::memcpy(to, chunk.bytes, sizeof chunk.bytes); }

// Bit i is set where byte i of the sixteen is c.
inline unsigned bytes_equal_to(byte_chunk chunk, char c) {
  unsigned marks = 0;
  for (unsigned i = 0; i < 16; ++i) marks |= unsigned{chunk.bytes[i] == static_cast<unsigned char>(c)} << i;
  return marks;
}
// Bit i is set where byte i of the sixteen is c or d.
inline unsigned bytes_equal_to_either(byte_chunk chunk, char c, char d) {
  return bytes_equal_to(chunk, c) | bytes_equal_to(chunk, d);
}
#endif

// Copies up to 64 bytes with four 16-byte moves, reading and writing all 64
// (those past the count to be overwritten or cut off), and returns the end of
// the copy. A test of the count would cost more than the moves: where the
// runs between changed bytes are copied, it cannot be foreseen.
inline char* copy_up_to_64(char* to, const unsigned char* from, int bytes) {
  for (int i = 0; i < 64; i += 16) store_chunk(to + i, load_chunk(from + i));
  return to + bytes;
}

// 64 bytes loaded once for the several characters they are searched for.
class window_of_64 {
 public:
  explicit window_of_64(const unsigned char* from) {
    for (int i = 0; i < 4; ++i) chunks_[i] = load_chunk(from + 16 * i);
  }
  // Bit i is set where byte i is c.
  uint64_t marks(char c) const {
    uint64_t marks = 0;
    for (int i = 0; i < 4; ++i) marks |= static_cast<uint64_t>(bytes_equal_to(chunks_[i], c)) << (16 * i);
    return marks;
  }
  // Bit i is set where byte i is c or d.
  uint64_t marks(char c, char d) const {
    uint64_t marks = 0;
    for (int i = 0; i < 4; ++i) marks |= static_cast<uint64_t>(bytes_equal_to_either(chunks_[i], c, d)) << (16 * i);
    return marks;
  }

 private:
  byte_chunk chunks_[4];
};

// Of 64 bytes with tildes at the marks, the ones a tilde takes: a tilde always
// takes the character after it, so in a run of tildes every second one is
// taken, counted from the run's start, and the byte after an odd run is.
// first_escaped tells whether the first byte is taken by a tilde before the
// 64, and is left telling the same of the byte after them.
inline uint64_t escaped_marks(uint64_t tildes, bool* first_escaped) {
  const uint64_t carried = *first_escaped ? 1 : 0;
  tildes &= ~carried;
  const uint64_t follows_tilde = tildes << 1 | carried;
  constexpr uint64_t even_bits = 0x5555555555555555u;
  // Adding a run's start to the run carries past its end; a start on an odd
  // bit flips which bits after it are taken.
  const uint64_t odd_run_starts = tildes & ~even_bits & ~follows_tilde;
  const uint64_t sums = odd_run_starts + tildes;
  *first_escaped = sums < tildes;  // the add carried out of bit 63
  return (even_bits ^ (sums << 1)) & follows_tilde;
}

// A text's bytes in a window that starts where no escape is under way: which
// bytes the tildes take and where the text's "}" is, if it is there.
struct text_in_window {
  explicit text_in_window(const window_of_64& window)
      : tildes(window.marks('~')), escaped(escaped_marks(tildes, &last_escapes)), braces(window.marks('}')) {
    const uint64_t closing = braces & ~escaped;
    closed = closing != 0;
    length = closed ? std::countr_zero(closing) : 64;
    inside = length == 64 ? ~uint64_t{0} : (uint64_t{1} << length) - 1;
  }

  bool last_escapes = false;  // byte 63 is a tilde that takes byte 64
  uint64_t tildes;
  uint64_t escaped;  // bytes a tilde takes
  uint64_t braces;
  bool closed;       // the text's "}" is in the window
  int length;        // bytes before it, or 64
  uint64_t inside;   // the marks of those bytes
};

// The number of marks. The x86-64 baseline has no instruction for it, and the
// library's routine costs a call per window.
inline int count_marks(uint64_t marks) {
  marks -= (marks >> 1) & 0x5555555555555555u;
  marks = (marks & 0x3333333333333333u) + ((marks >> 2) & 0x3333333333333333u);
  marks = (marks + (marks >> 4)) & 0x0f0f0f0f0f0f0f0fu;
  return static_cast<int>((marks * 0x0101010101010101u) >> 56);
}
