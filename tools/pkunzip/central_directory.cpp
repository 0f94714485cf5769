// The records of the published ZIP format that lead from the end of an archive
// to a member's data: the end record (and its ZIP64 locator and record), the
// central directory, the local header. Multi-byte fields are little-endian.
#include "tools/pkunzip/central_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/ascii/ascii.h"
#include "tools/common/zip_records.h"

namespace {

constexpr size_t extra_header_size = 4;     // an extra field's id and length
constexpr uint16_t zip64_extra_id = 0x0001;
constexpr size_t zip64_value_size = 8;         // each 64-bit value of the ZIP64 extra field
constexpr uint32_t zip64_marker = 0xFFFFFFFF;  // a 32-bit field whose value is in the ZIP64 record
constexpr uint16_t zip64_count_marker = 0xFFFF;

bool fail(std::string& reason, const std::string& text) {
  reason = text;
  return false;
}

// What failed, with the host's reason when a call gave one.
std::string read_failure(const char* what) {
  return errno != 0 ? std::string(what) + ": " + std::strerror(errno) : std::string(what);
}

// Where the central directory lies and how many entries it holds.
struct directory_place {
  uint64_t offset = 0;
  uint64_t size = 0;
  uint64_t entries = 0;
};

// Whether the disk fields and counts of an end record (or its ZIP64 form) say
// that the archive is on one disk: an archive split over disks cannot be read
// from one file.
bool is_one_disk(uint64_t this_disk, uint64_t directory_disk, uint64_t entries_here, uint64_t entries) {
  return this_disk == 0 && directory_disk == 0 && entries_here == entries;
}

// The ZIP64 end record that the locator before the end record at end_offset
// names, with the directory before it.
bool read_zip64_end_record(const archive_file& archive, uint64_t end_offset, directory_place& place,
                           std::string& reason) {
  unsigned char locator[zip64_locator_size];
  if (end_offset < zip64_locator_size || !archive.read(end_offset - zip64_locator_size, locator, sizeof locator) ||
      little_endian(locator, 4) != zip64_locator_signature) {
    return fail(reason, "its end record asks for a ZIP64 end record that is not there");
  }
  const uint64_t record_offset = little_endian(locator + 8, 8);
  unsigned char record[zip64_end_record_size];
  if (record_offset > end_offset - zip64_locator_size || !archive.read(record_offset, record, sizeof record) ||
      little_endian(record, 4) != zip64_end_record_signature) {
    return fail(reason, "its ZIP64 end record is damaged");
  }
  if (!is_one_disk(little_endian(record + 16, 4), little_endian(record + 20, 4), little_endian(record + 24, 8),
                   little_endian(record + 32, 8))) {
    return fail(reason, "an archive of several disks, which cannot be read from one");
  }
  place = {little_endian(record + 48, 8), little_endian(record + 40, 8), little_endian(record + 32, 8)};
  if (place.offset > record_offset || place.size > record_offset - place.offset) {
    return fail(reason, "its ZIP64 end record is damaged");
  }
  return true;
}

// The last end record in the file's tail whose comment fits before the end of
// the file and whose directory lies before it, as the installer finds it.
bool find_central_directory(const archive_file& archive, directory_place& place, std::string& reason) {
  const std::span<const unsigned char> tail = archive.tail();
  if (tail.size() < end_record_size) return fail(reason, "not a ZIP archive");
  bool record_seen = false;
  for (size_t at = tail.size() - end_record_size + 1; at-- > 0;) {
    const unsigned char* record = tail.data() + at;
    if (little_endian(record, 4) != end_record_signature) continue;
    if (at + end_record_size + little_endian(record + 20, 2) > tail.size()) continue;
    record_seen = true;
    const uint64_t record_offset = archive.tail_offset() + at;
    place = {little_endian(record + 16, 4), little_endian(record + 12, 4), little_endian(record + 10, 2)};
    if (place.entries == zip64_count_marker || place.offset == zip64_marker || place.size == zip64_marker) {
      return read_zip64_end_record(archive, record_offset, place, reason);
    }
    if (place.offset > record_offset || place.size > record_offset - place.offset) continue;
    if (!is_one_disk(little_endian(record + 4, 2), little_endian(record + 6, 2), little_endian(record + 8, 2),
                     place.entries)) {
      return fail(reason, "an archive of several disks, which cannot be read from one");
    }
    return true;
  }
  return fail(reason, record_seen ? "its end record gives a central directory outside the file" : "not a ZIP archive");
}

// The entry's extra fields, and in its ZIP64 field the 64-bit values of
// those of its 32-bit fields that are markers, in this order: size,
// compressed size, local header offset. False when a value is missing or a
// field runs past the others; a few zero bytes after the last field are
// padding, as aligning writers leave it.
bool read_extra_fields(const unsigned char* extra, size_t length, member_entry& entry) {
  const bool size_deferred = entry.size == zip64_marker;
  const bool compressed_size_deferred = entry.compressed_size == zip64_marker;
  const bool offset_deferred = entry.local_header_offset == zip64_marker;
  bool zip64_read = false;
  size_t at = 0;
  while (at + extra_header_size <= length) {
    const uint64_t id = little_endian(extra + at, 2);
    const size_t field_length = static_cast<size_t>(little_endian(extra + at + 2, 2));
    if (field_length > length - at - extra_header_size) return false;
    const unsigned char* value = extra + at + extra_header_size;
    if (id == zip64_extra_id && !zip64_read) {
      const size_t needed = zip64_value_size * (size_t{size_deferred} + compressed_size_deferred + offset_deferred);
      if (field_length < needed) return false;
      if (size_deferred) {
        entry.size = little_endian(value, 8);
        value += zip64_value_size;
      }
      if (compressed_size_deferred) {
        entry.compressed_size = little_endian(value, 8);
        value += zip64_value_size;
      }
      if (offset_deferred) entry.local_header_offset = little_endian(value, 8);
      zip64_read = true;
    }
    at += extra_header_size + field_length;
  }
  if (!std::all_of(extra + at, extra + length, [](unsigned char byte) { return byte == 0; })) return false;
  return zip64_read || !(size_deferred || compressed_size_deferred || offset_deferred);
}

// The entry at the start of bytes (available bytes of the directory); its
// whole length, 0 when it is damaged.
size_t read_entry(const unsigned char* bytes, size_t available, member_entry& entry) {
  if (available < central_header_size || little_endian(bytes, 4) != central_header_signature) return 0;
  const size_t name_length = static_cast<size_t>(little_endian(bytes + 28, 2));
  const size_t extra_length = static_cast<size_t>(little_endian(bytes + 30, 2));
  const size_t comment_length = static_cast<size_t>(little_endian(bytes + 32, 2));
  const size_t length = central_header_size + name_length + extra_length + comment_length;
  if (length > available) return 0;
  entry.name.assign(reinterpret_cast<const char*>(bytes + central_header_size), name_length);
  entry.flags = static_cast<uint16_t>(little_endian(bytes + 8, 2));
  entry.method = static_cast<uint16_t>(little_endian(bytes + 10, 2));
  entry.dos_time = static_cast<uint16_t>(little_endian(bytes + 12, 2));
  entry.dos_date = static_cast<uint16_t>(little_endian(bytes + 14, 2));
  entry.crc = static_cast<uint32_t>(little_endian(bytes + 16, 4));
  entry.compressed_size = little_endian(bytes + 20, 4);
  entry.size = little_endian(bytes + 24, 4);
  entry.local_header_offset = little_endian(bytes + 42, 4);
  if (!read_extra_fields(bytes + central_header_size + name_length, extra_length, entry)) return 0;
  return length;
}

}  // namespace

archive_file::~archive_file() {
  if (fd_ >= 0) close(fd_);
}

bool archive_file::open(const std::string& host_path, std::string& reason) {
  // Not blocking: a named pipe would wait for a writer that never comes.
  fd_ = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat status;
  if (fd_ < 0 || fstat(fd_, &status) != 0) return fail(reason, std::string("cannot be opened: ") + std::strerror(errno));
  if (S_ISDIR(status.st_mode)) return fail(reason, "a folder, not an archive");
  if (!S_ISREG(status.st_mode)) return fail(reason, "not a file, so not an archive");
  size_ = static_cast<uint64_t>(status.st_size);
  const size_t tail_size = static_cast<size_t>(std::min<uint64_t>(size_, end_record_size + longest_comment));
  auto tail = std::make_unique_for_overwrite<unsigned char[]>(tail_size);
  if (!read(size_ - tail_size, tail.get(), tail_size)) return fail(reason, read_failure("cannot be read"));
  tail_ = std::move(tail);
  tail_size_ = tail_size;
  return true;
}

bool archive_file::read(uint64_t offset, unsigned char* into, size_t count) const {
  if (offset > size_ || count > size_ - offset) return false;
  if (count == 0) return true;  // the directory of an archive of no members: into may be null
  if (const unsigned char* held = in_tail(offset)) {
    std::memcpy(into, held, count);
    return true;
  }
  errno = 0;  // a file that ends early sets none
  size_t done = 0;
  while (done < count) {
    const ssize_t got = pread(fd_, into + done, count - done, static_cast<off_t>(offset + done));
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

bool read_central_directory(const archive_file& archive, const entry_visitor& each, std::string& reason) {
  directory_place place;
  if (!find_central_directory(archive, place, reason)) return false;
  // Read where it is, in the tail read on opening when it starts there (it
  // ends before the end record, so then it lies there whole).
  std::unique_ptr<unsigned char[]> read_apart;
  std::span<const unsigned char> directory;
  if (const unsigned char* held = archive.in_tail(place.offset)) {
    directory = {held, static_cast<size_t>(place.size)};
  } else {
    read_apart = std::make_unique_for_overwrite<unsigned char[]>(static_cast<size_t>(place.size));
    if (!archive.read(place.offset, read_apart.get(), static_cast<size_t>(place.size))) {
      return fail(reason, read_failure("its central directory cannot be read"));
    }
    directory = {read_apart.get(), static_cast<size_t>(place.size)};
  }
  size_t at = 0;
  member_entry read;
  for (uint64_t number = 1; number <= place.entries; ++number) {
    const size_t length = read_entry(directory.data() + at, directory.size() - at, read);
    if (length == 0) return fail(reason, "its central directory is damaged at entry " + std::to_string(number));
    each(read);
    at += length;
  }
  if (at != directory.size()) return fail(reason, "its central directory holds more than its end record says");
  return true;
}

bool find_member_data(const archive_file& archive, member_entry& entry, std::string& reason) {
  unsigned char local[local_header_size];
  if (!archive.read(entry.local_header_offset, local, sizeof local) ||
      little_endian(local, 4) != local_header_signature) {
    return fail(reason, "its entry points at no local header");
  }
  const size_t name_length = static_cast<size_t>(little_endian(local + 26, 2));
  std::string local_name(name_length, '\0');
  if (!archive.read(entry.local_header_offset + local_header_size, reinterpret_cast<unsigned char*>(local_name.data()),
                    name_length)) {
    return fail(reason, "its local header is cut short");
  }
  if (!same_text_ignoring_case(local_name, entry.name)) {
    // A name of other bytes is not shown: it could carry terminal controls.
    const bool printable = std::all_of(local_name.begin(), local_name.end(), [](char c) { return c >= ' ' && c <= '~'; });
    return fail(reason, "its local header names " + (printable ? local_name : std::string("another file")));
  }
  entry.data_offset = entry.local_header_offset + local_header_size + name_length + little_endian(local + 28, 2);
  return true;
}
