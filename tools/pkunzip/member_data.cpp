// Stored data is copied, deflated data goes through zlib's raw inflate (the
// member's data has no zlib header), and every unpacked byte through its CRC.
#include "tools/pkunzip/member_data.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>

#include "platform/dos/dos.h"
#include "tools/pkunzip/report.h"

namespace {

// Bytes read, and bytes unpacked, at a time: written in pieces this large a
// member stands in the page cache in large pages, which its next reader (the
// merge of a message file) reads several times as fast as pages of 4 KB.
constexpr size_t piece_size = 262144;
constexpr uint16_t method_stored = 0;
constexpr uint16_t method_deflated = 8;
constexpr uint16_t flag_encrypted = 0x0001;

// The output side: writes the unpacked bytes and keeps their count and CRC.
struct unpacked_output {
  dos_file* file;                          // open for binary writing
  const member_entry& entry;               // the size and CRC to reach
  uint64_t written = 0;
  uLong crc = crc32_z(0, nullptr, 0);      // of the bytes written so far

  pkunzip_status write(const unsigned char* bytes, size_t count, std::string& reason) {
    if (count > entry.size - written) {
      reason = "it unpacks to more than the " + std::to_string(entry.size) + " bytes its entry gives";
      return pkunzip_damaged_member;
    }
    crc = crc32_z(crc, bytes, count);
    if (dos_fwrite(bytes, 1, count, file) != count) {
      reason = dos_error_reason(dos_last_error());
      return pkunzip_write_failed;
    }
    written += count;
    return pkunzip_ok;
  }

  pkunzip_status finish(std::string& reason) const {
    if (written != entry.size) {
      reason = "it unpacks to " + std::to_string(written) + " bytes, not the " + std::to_string(entry.size) +
               " its entry gives";
      return pkunzip_damaged_member;
    }
    if (crc != entry.crc) {
      reason = "its CRC does not match";
      return pkunzip_damaged_member;
    }
    return pkunzip_ok;
  }
};

// The input side: the member's data in the archive, a piece at a time.
struct packed_input {
  const archive_file& archive;
  uint64_t offset;                         // of the next piece
  uint64_t left;                           // bytes not yet read
  std::unique_ptr<unsigned char[]> piece = std::make_unique_for_overwrite<unsigned char[]>(piece_size);

  // The next piece's length, 0 at the end; false when it cannot be read.
  bool read_next(size_t& length) {
    length = static_cast<size_t>(std::min<uint64_t>(left, piece_size));
    if (!archive.read(offset, piece.get(), length)) return false;
    offset += length;
    left -= length;
    return true;
  }
};

pkunzip_status damaged(std::string& reason, const std::string& text) {
  reason = text;
  return pkunzip_damaged_member;
}

pkunzip_status copy_stored(packed_input& input, unpacked_output& output, std::string& reason) {
  for (;;) {
    size_t length = 0;
    if (!input.read_next(length)) return damaged(reason, "the archive cannot be read");
    if (length == 0) return pkunzip_ok;
    const pkunzip_status status = output.write(input.piece.get(), length, reason);
    if (status != pkunzip_ok) return status;
  }
}

// zlib's inflate state, ended however the unpacking ends.
struct inflate_stream {
  z_stream stream{};
  inflate_stream() {
    // Negative window bits: raw deflate data. It fails only for want of memory
    // (the library is the version it was built against).
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~inflate_stream() { inflateEnd(&stream); }
  inflate_stream(const inflate_stream&) = delete;
  inflate_stream& operator=(const inflate_stream&) = delete;
};

pkunzip_status inflate_deflated(packed_input& input, unpacked_output& output, std::string& reason) {
  inflate_stream inflater;
  z_stream& stream = inflater.stream;
  auto unpacked = std::make_unique_for_overwrite<unsigned char[]>(piece_size);
  for (int result = Z_OK; result != Z_STREAM_END;) {
    if (stream.avail_in == 0) {
      size_t length = 0;
      if (!input.read_next(length)) return damaged(reason, "the archive cannot be read");
      stream.next_in = input.piece.get();
      stream.avail_in = static_cast<uInt>(length);
    }
    stream.next_out = unpacked.get();
    stream.avail_out = static_cast<uInt>(piece_size);
    result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_MEM_ERROR) throw std::bad_alloc();
    // With room for output, no progress means the input has run out.
    if (result == Z_BUF_ERROR) return damaged(reason, "its compressed data ends early");
    if (result != Z_OK && result != Z_STREAM_END) {
      return damaged(reason, std::string("its compressed data is invalid") + (stream.msg != nullptr ? std::string(" (") + stream.msg + ")" : ""));
    }
    const pkunzip_status status = output.write(unpacked.get(), piece_size - stream.avail_out, reason);
    if (status != pkunzip_ok) return status;
  }
  return pkunzip_ok;
}

}  // namespace

bool member_can_be_unpacked(const archive_file& archive, const member_entry& entry, std::string& reason) {
  if ((entry.flags & flag_encrypted) != 0) {
    reason = "encrypted, which this program cannot unpack";
  } else if (entry.method != method_stored && entry.method != method_deflated) {
    reason = "packed by method " + std::to_string(entry.method) + ", which this program cannot unpack";
  } else if (entry.method == method_stored && entry.compressed_size != entry.size) {
    reason = "stored as " + std::to_string(entry.compressed_size) + " bytes, but its entry gives " +
             std::to_string(entry.size);
  } else if (entry.data_offset > archive.size() || entry.compressed_size > archive.size() - entry.data_offset) {
    reason = "its data runs past the end of the archive";
  } else {
    return true;
  }
  return false;
}

pkunzip_status unpack_member(const archive_file& archive, const member_entry& entry, dos_file* output,
                             std::string& reason) {
  packed_input input{archive, entry.data_offset, entry.compressed_size};
  unpacked_output unpacked{output, entry};
  // Some writers give an empty member no deflated data at all.
  const bool nothing_to_inflate = entry.compressed_size == 0 && entry.size == 0;
  const pkunzip_status status = entry.method == method_stored || nothing_to_inflate
                                    ? copy_stored(input, unpacked, reason)
                                    : inflate_deflated(input, unpacked, reason);
  return status != pkunzip_ok ? status : unpacked.finish(reason);
}
