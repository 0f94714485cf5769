// The records of the published ZIP format that mkdist writes and pkunzip.exe
// reads: their signatures and the sizes of their fixed parts, in one place so
// that the writer and the reader cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t local_header_signature = 0x04034B50;
constexpr uint32_t central_header_signature = 0x02014B50;
constexpr uint32_t end_record_signature = 0x06054B50;  // the end of central directory record
constexpr uint32_t data_descriptor_signature = 0x08074B50;
constexpr uint32_t zip64_locator_signature = 0x07064B50;
constexpr uint32_t zip64_end_record_signature = 0x06064B50;
constexpr std::size_t local_header_size = 30;
constexpr std::size_t central_header_size = 46;
constexpr std::size_t end_record_size = 22;
constexpr std::size_t zip64_locator_size = 20;
constexpr std::size_t zip64_end_record_size = 56;
constexpr std::size_t longest_comment = 0xFFFF;  // the archive comment's 16-bit length

// The little-endian number in the count bytes at bytes, as every field of the
// records is stored.
inline uint64_t little_endian(const unsigned char* bytes, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}
