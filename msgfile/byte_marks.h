// Bit masks of where characters lie in a run of a version text's bytes, and
// which of them a tilde takes: the scans of read_body, write_body and
// copy_version work on these, sixteen or sixty-four bytes at a time. Built
// for the instruction set of scan_isa.h, in its namespace.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(QELVO_SCANS_FOR_SSE2) || defined(QELVO_SCANS_FOR_AVX2) || defined(QELVO_SCANS_FOR_AVX512)
#define SCANS_HAVE_SSE2
#include <immintrin.h>
#endif

#include "msgfile/scan_isa.h"

SCANS_TARGET_BEGIN
namespace scans_for_this_set {

// SSE2 compares sixteen bytes in one step; the plain C++ set gives the same
// marks a byte at a time.
#if defined(SCANS_HAVE_SSE2)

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
// True when any byte of the chunks is c, d or e: the compares are merged
// before their marks are taken, the one step that is slow.
inline bool any_equal_to_one_of(const byte_chunk* chunks, int count, char c, char d, char e) {
  const __m128i wanted_c = _mm_set1_epi8(c);
  const __m128i wanted_d = _mm_set1_epi8(d);
  const __m128i wanted_e = _mm_set1_epi8(e);
  __m128i found = _mm_setzero_si128();
  for (int i = 0; i < count; ++i) {
    const __m128i c_or_d = _mm_or_si128(_mm_cmpeq_epi8(chunks[i], wanted_c), _mm_cmpeq_epi8(chunks[i], wanted_d));
    found = _mm_or_si128(found, _mm_or_si128(c_or_d, _mm_cmpeq_epi8(chunks[i], wanted_e)));
  }
  return _mm_movemask_epi8(found) != 0;
}
#else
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
// True when any byte of the chunks is c, d or e.
inline bool any_equal_to_one_of(const byte_chunk* chunks, int count, char c, char d, char e) {
  for (int i = 0; i < count; ++i) {
    if ((bytes_equal_to_either(chunks[i], c, d) | bytes_equal_to(chunks[i], e)) != 0) return true;
  }
  return false;
}
#endif

// Copies up to 64 bytes with four 16-byte moves, reading and writing all 64
// (those past the count to be overwritten or cut off), and returns the end of
// the copy. A test of the count would cost more than the moves: where the
// runs between changed bytes are copied, it cannot be foreseen.
inline char* copy_up_to_64(char* to, const unsigned char* from, int bytes) {
#if defined(QELVO_SCANS_FOR_AVX512)
  _mm512_storeu_si512(to, _mm512_loadu_si512(from));
#elif defined(QELVO_SCANS_FOR_AVX2)
  for (int i = 0; i < 64; i += 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
  }
#else
  for (int i = 0; i < 64; i += 16) store_chunk(to + i, load_chunk(from + i));
#endif
  return to + bytes;
}

#if defined(QELVO_SCANS_FOR_AVX512)
// 64 bytes loaded once into one register, compared with a character in one
// step that gives their marks.
class window_of_64 {
 public:
  explicit window_of_64(const unsigned char* from) : bytes_(_mm512_loadu_si512(from)) {}
  // Bit i is set where byte i is c.
  uint64_t marks(char c) const { return _mm512_cmpeq_epi8_mask(bytes_, _mm512_set1_epi8(c)); }
  // Bit i is set where byte i is c or d.
  uint64_t marks(char c, char d) const { return marks(c) | marks(d); }
  // True when some byte is c, d or e.
  bool has_one_of(char c, char d, char e) const { return (marks(c) | marks(d) | marks(e)) != 0; }
  bool has_either(char c, char d) const { return marks(c, d) != 0; }

 private:
  __m512i bytes_;
};
#elif defined(QELVO_SCANS_FOR_AVX2)
// 64 bytes loaded once, in two halves of 32, for the several characters they
// are searched for.
class window_of_64 {
 public:
  explicit window_of_64(const unsigned char* from)
      : low_(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from))),
        high_(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32))) {}
  // Bit i is set where byte i is c.
  uint64_t marks(char c) const { return marks_of(equal_to(c, low_), equal_to(c, high_)); }
  // Bit i is set where byte i is c or d.
  uint64_t marks(char c, char d) const {
    return marks_of(_mm256_or_si256(equal_to(c, low_), equal_to(d, low_)),
                    _mm256_or_si256(equal_to(c, high_), equal_to(d, high_)));
  }
  // True when some byte is c, d or e: cheaper than their marks.
  bool has_one_of(char c, char d, char e) const {
    const __m256i low = _mm256_or_si256(_mm256_or_si256(equal_to(c, low_), equal_to(d, low_)), equal_to(e, low_));
    const __m256i high = _mm256_or_si256(_mm256_or_si256(equal_to(c, high_), equal_to(d, high_)), equal_to(e, high_));
    const __m256i found = _mm256_or_si256(low, high);
    return _mm256_testz_si256(found, found) == 0;
  }
  bool has_either(char c, char d) const { return has_one_of(c, d, d); }

 private:
  static __m256i equal_to(char c, __m256i bytes) { return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c)); }
  static uint64_t marks_of(__m256i low, __m256i high) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
           static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high))) << 32;
  }
  __m256i low_, high_;
};
#else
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
  // True when some byte is c, d or e: cheaper than their marks.
  bool has_one_of(char c, char d, char e) const { return any_equal_to_one_of(chunks_, 4, c, d, e); }
  bool has_either(char c, char d) const { return has_one_of(c, d, d); }

 private:
  byte_chunk chunks_[4];
};
#endif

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
// library's routine costs a call per window; every processor with AVX2 has one.
inline int count_marks(uint64_t marks) {
#if defined(QELVO_SCANS_FOR_AVX2) || defined(QELVO_SCANS_FOR_AVX512)
  return static_cast<int>(_mm_popcnt_u64(marks));
#else
  marks -= (marks >> 1) & 0x5555555555555555u;
  marks = (marks & 0x3333333333333333u) + ((marks >> 2) & 0x3333333333333333u);
  marks = (marks + (marks >> 4)) & 0x0f0f0f0f0f0f0f0fu;
  return static_cast<int>((marks * 0x0101010101010101u) >> 56);
#endif
}

}  // namespace scans_for_this_set
SCANS_TARGET_END
