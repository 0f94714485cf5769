// The records of the published ZIP format that lead from the end of an archive
// to a member's local header: the end record (and its ZIP64 form), the central
// directory, the local header. Multi-byte fields are little-endian.
#include "tools/pkunzip/local_header.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/ascii/ascii.h"

namespace {

// Checks that the local header behind one central-directory entry carries that entry's name. The
// one function visible outside opens the archive, finds the directory from the end of the file,
// walks it to the entry at the wanted index, then follows that entry's offset to the local header.
// All file access goes through one bounds-checked read, so an offset taken from the archive can be
// passed on as it is and fails there when it lies outside the file. Each step needs the offset the
// step before it found, and the first failure ends the check.
constexpr uint32_t local_header_signature = 0x04034B50;
constexpr uint32_t central_header_signature = 0x02014B50;
constexpr uint32_t end_record_signature = 0x06054B50;
constexpr uint32_t zip64_locator_signature = 0x07064B50;
constexpr uint32_t zip64_end_record_signature = 0x06064B50;
constexpr size_t local_header_size = 30;
constexpr size_t central_header_size = 46;
constexpr size_t end_record_size = 22;
constexpr size_t zip64_locator_size = 20;
constexpr size_t zip64_end_record_size = 56;
constexpr size_t longest_comment = 0xFFFF;  // the archive comment's 16-bit length
constexpr uint16_t zip64_extra_id = 0x0001;
constexpr uint32_t zip64_marker = 0xFFFFFFFF;  // a 32-bit field whose value is in the ZIP64 record
constexpr uint16_t zip64_count_marker = 0xFFFF;

// Builds the value from the highest byte down, so the result does not depend on the host's byte
// order: 50 4B 03 04 gives 0x04034B50. The count may be at most 8, the bytes a uint64_t holds.
uint64_t little_endian(const unsigned char* bytes, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// Owns the descriptor and closes it on every return path. Pass it by reference: a copy would close
// the same descriptor a second time.
struct archive_file {
  int fd = -1;
  uint64_t size = 0;
  ~archive_file() {
    if (fd >= 0) close(fd);
  }
  bool read(uint64_t offset, unsigned char* into, size_t count) const {
    // Compares by subtraction because offset + count could wrap for a 64-bit offset from the
    // archive; the first test keeps size - offset from going below zero.
    if (offset > size || count > size - offset) return false;
    size_t done = 0;
    while (done < count) {
      ssize_t got = pread(fd, into + done, count - done, static_cast<off_t>(offset + done));
      // pread may deliver fewer bytes than asked, hence the loop; 0 means the file ended early and
      // counts as failure, like an error.
      if (got <= 0) return false;
      done += static_cast<size_t>(got);
    }
    return true;
  }
};

struct central_directory {
  uint64_t offset = 0;
  uint64_t entries = 0;
};

// The ZIP64 end record that the locator before the end record at end_offset names.
bool read_zip64_end_record(const archive_file& archive, uint64_t end_offset, central_directory& directory) {
  unsigned char locator[zip64_locator_size];
  // The length test comes first, since the subtraction would wrap for an end record less than 20
  // bytes into the file.
  if (end_offset < zip64_locator_size || !archive.read(end_offset - zip64_locator_size, locator, sizeof locator) ||
      little_endian(locator, 4) != zip64_locator_signature) {
    return false;
  }
  unsigned char record[zip64_end_record_size];
  if (!archive.read(little_endian(locator + 8, 8), record, sizeof record) ||
      little_endian(record, 4) != zip64_end_record_signature) {
    return false;
  }
  // Both values are replaced, even when just one of them was a marker in the end record.
  directory.entries = little_endian(record + 32, 8);
  directory.offset = little_endian(record + 48, 8);
  return true;
}

// The last end record in the file's tail whose comment fits before the end.
bool find_central_directory(const archive_file& archive, central_directory& directory) {
  // An end record starts at most 22 + 65535 = 65557 bytes before the end of the file, so a longer
  // tail is not needed; a smaller file is read whole.
  const size_t tail_size = static_cast<size_t>(std::min<uint64_t>(archive.size, end_record_size + longest_comment));
  if (tail_size < end_record_size) return false;
  std::vector<unsigned char> tail(tail_size);
  const uint64_t tail_offset = archive.size - tail_size;
  if (!archive.read(tail_offset, tail.data(), tail_size)) return false;
  // Runs backwards with an unsigned index: the decrement happens in the test, so a tail of 22
  // bytes starts at 1 and the body sees just 0.
  for (size_t at = tail_size - end_record_size + 1; at-- > 0;) {
    const unsigned char* record = tail.data() + at;
    if (little_endian(record, 4) != end_record_signature) continue;
    // Skips signature bytes that occur by chance: in a tail of 100 bytes, a record at 70 may have
    // a comment of up to 8 bytes.
    if (at + end_record_size + little_endian(record + 20, 2) > tail_size) continue;
    directory.entries = little_endian(record + 10, 2);
    directory.offset = little_endian(record + 16, 4);
    if (directory.entries != zip64_count_marker && directory.offset != zip64_marker) return true;
    return read_zip64_end_record(archive, tail_offset + at, directory);
  }
  return false;
}

// The 64-bit local header offset in an entry's ZIP64 extra field, which holds
// the sizes first where their 32-bit fields are markers.
bool zip64_local_offset(const unsigned char* header, const std::vector<unsigned char>& extra, uint64_t& offset) {
  for (size_t at = 0; at + 4 <= extra.size();) {
    const uint64_t id = little_endian(extra.data() + at, 2);
    const size_t length = static_cast<size_t>(little_endian(extra.data() + at + 2, 2));
    if (at + 4 + length > extra.size()) return false;
    if (id == zip64_extra_id) {
      size_t field = 0;
      if (little_endian(header + 24, 4) == zip64_marker) field += 8;  // uncompressed size
      if (little_endian(header + 20, 4) == zip64_marker) field += 8;  // compressed size
      // With both sizes deferred the offset starts at byte 16, so the field must hold at least 24
      // bytes; with neither it starts at 0 and 8 are enough.
      if (field + 8 > length) return false;
      offset = little_endian(extra.data() + at + 4 + field, 8);
      return true;
    }
    at += 4 + length;
  }
  return false;
}

bool fail(std::string& reason, const std::string& text) {
  reason = text;
  return false;
}

}  // namespace

// The index counts from 0 in directory order. The reason is set only when the result is false.
bool local_header_names_member(const std::string& host_path, uint64_t index, const std::string& central_name,
                               std::string& reason) {
  archive_file archive;
  archive.fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status;
  if (archive.fd < 0 || fstat(archive.fd, &status) != 0) return fail(reason, "the archive cannot be read again");
  archive.size = static_cast<uint64_t>(status.st_size);
  central_directory directory;
  if (!find_central_directory(archive, directory) || index >= directory.entries) {
    return fail(reason, "its central-directory entry cannot be found");
  }
  uint64_t at = directory.offset;
  unsigned char header[central_header_size];
  // Entries vary in length, so the one at index is reached only by stepping over those before it.
  // The signature is checked at each step, which stops the walk as soon as a length leads astray.
  for (uint64_t entry = 0;; ++entry) {
    if (!archive.read(at, header, sizeof header) || little_endian(header, 4) != central_header_signature) {
      return fail(reason, "its central-directory entry cannot be found");
    }
    if (entry == index) break;
    // An entry with a 9-byte name and neither extra field nor comment takes 46 + 9 = 55 bytes.
    at += central_header_size + little_endian(header + 28, 2) + little_endian(header + 30, 2) + little_endian(header + 32, 2);
  }
  std::string name(static_cast<size_t>(little_endian(header + 28, 2)), '\0');
  std::vector<unsigned char> extra(static_cast<size_t>(little_endian(header + 30, 2)));
  // The central name must match byte for byte, which confirms that index leads to the entry the
  // caller means; letter case is ignored only for the local name below.
  if (!archive.read(at + central_header_size, reinterpret_cast<unsigned char*>(name.data()), name.size()) ||
      !archive.read(at + central_header_size + name.size(), extra.data(), extra.size()) || name != central_name) {
    return fail(reason, "its central-directory entry cannot be read back");
  }
  uint64_t local_offset = little_endian(header + 42, 4);
  if (local_offset == zip64_marker && !zip64_local_offset(header, extra, local_offset)) {
    return fail(reason, "its ZIP64 extra field gives no local header");
  }

  unsigned char local[local_header_size];
  if (!archive.read(local_offset, local, sizeof local) || little_endian(local, 4) != local_header_signature) {
    return fail(reason, "its entry points at no local header");
  }
  // The length comes from the local header itself, as it may differ from the central entry's.
  std::string local_name(static_cast<size_t>(little_endian(local + 26, 2)), '\0');
  if (!archive.read(local_offset + local_header_size, reinterpret_cast<unsigned char*>(local_name.data()), local_name.size())) {
    return fail(reason, "its local header is cut short");
  }
  if (!same_text_ignoring_case(local_name, central_name)) {
    // A name of other bytes is not shown: it could carry terminal controls.
    const bool printable = std::all_of(local_name.begin(), local_name.end(), [](char c) { return c >= ' ' && c <= '~'; });
    return fail(reason, "its local header names " + (printable ? local_name : std::string("another file")));
  }
  return true;
}
