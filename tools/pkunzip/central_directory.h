// Finding a member of a ZIP archive through the records of the published
// format: the end record (and its ZIP64 form), the central directory, the
// member's local header. Nothing in them is trusted: every offset and length
// is checked against the file and the record that holds it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

// An archive open for reading. Its last bytes (where the end record lies, and
// in an archive of up to 64 KB everything else) are read once, on opening.
class archive_file {
 public:
  archive_file() = default;
  archive_file(const archive_file&) = delete;
  archive_file& operator=(const archive_file&) = delete;
  ~archive_file();

  // Opens the file at the host path; false with the reason (a folder, the
  // host's error) otherwise.
  bool open(const std::string& host_path, std::string& reason);

  uint64_t size() const { return size_; }

  // The count bytes at offset; false when they are not all in the file or
  // cannot be read.
  bool read(uint64_t offset, unsigned char* into, size_t count) const;

  // The bytes read on opening, which start at tail_offset() and run to the end.
  std::span<const unsigned char> tail() const { return {tail_.get(), tail_size_}; }
  uint64_t tail_offset() const { return size_ - tail_size_; }
  // The bytes from offset on where the tail holds them, else null.
  const unsigned char* in_tail(uint64_t offset) const {
    return tail_size_ != 0 && offset >= tail_offset() ? tail_.get() + (offset - tail_offset()) : nullptr;
  }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  // Not set to zero first: a directory of 1,000 entries is read on every run.
  std::unique_ptr<unsigned char[]> tail_;
  size_t tail_size_ = 0;
};

// A member as its central-directory entry gives it.
struct member_entry {
  std::string name;                  // as stored, in the archive's letter case; any bytes
  uint16_t flags = 0;                // general-purpose flags: bit 0 encrypted, bit 3 sizes after the data
  uint16_t method = 0;               // 0 stored, 8 deflated; others are not unpacked
  uint16_t dos_time = 0;             // the last write, packed as DOS keeps it
  uint16_t dos_date = 0;
  uint32_t crc = 0;                  // CRC-32 of the unpacked bytes
  uint64_t compressed_size = 0;      // bytes of data in the archive
  uint64_t size = 0;                 // bytes unpacked
  uint64_t local_header_offset = 0;
  uint64_t data_offset = 0;          // after the local header; set by find_member_data
};

// What a caller does with each entry of the central directory, in the order
// the directory holds them.
using entry_visitor = std::function<void(const member_entry&)>;

// Reads the end record and the whole central directory behind it: every
// entry must lie whole inside the directory, with well-formed extra fields and
// the ZIP64 values its 32-bit fields defer to, and the entries must fill the
// directory exactly. Each entry goes to each as it is read; what the caller
// took from them holds only when the whole directory is sound (true). False
// with the reason when the archive is no ZIP archive or its directory is
// damaged.
bool read_central_directory(const archive_file& archive, const entry_visitor& each, std::string& reason);

// Sets entry.data_offset from the member's local header, which must carry the
// entry's name, letter case aside: an entry that points at another member's
// header (a damaged or crafted archive) would give that member's bytes under
// this member's name. False with the reason ("its local header names X.TXT").
bool find_member_data(const archive_file& archive, member_entry& entry, std::string& reason);
