// Release archives through libzip, and their rewrite with data descriptors.
#include "tools/mkdist/zip_writer.h"

#include <zip.h>

#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "tools/common/whole_file.h"
#include "tools/common/zip_records.h"

namespace {

// Writes an archive through libzip and, as a separate step, turns a finished archive into the form
// whose sizes follow the data. That second step reads the whole file, walks its central directory,
// builds the new members and directory in memory and writes them back to the same path. It
// therefore needs the file that write_archive has already closed. Both steps return false with a
// message in error when they fail.
constexpr std::size_t end_record_search_max = end_record_size + longest_comment;
constexpr uint16_t flag_data_descriptor = 0x0008;

// None of these helpers checks the offset; the caller makes sure that the bytes are there.
uint32_t read_u16(const std::vector<uint8_t>& bytes, std::size_t at) {
  return static_cast<uint32_t>(little_endian(bytes.data() + at, 2));
}
uint32_t read_u32(const std::vector<uint8_t>& bytes, std::size_t at) {
  return static_cast<uint32_t>(little_endian(bytes.data() + at, 4));
}
void write_u16(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
// Low half first, as ZIP stores numbers: 0x12345678 becomes 78 56 34 12.
void write_u32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
  write_u16(bytes, at, value & 0xFFFF);
  write_u16(bytes, at + 2, value >> 16);
}
void append_u32(std::vector<uint8_t>& bytes, uint32_t value) {
  bytes.resize(bytes.size() + 4);
  write_u32(bytes, bytes.size() - 4, value);
}

bool fail(std::string& error, const std::string& message) {
  error = message;
  return false;
}

// libzip keeps a pointer to the content instead of a copy, so the member must stay alive and
// unchanged until zip_close. A host file is likewise read at the close, from its start to its end.
zip_source_t* member_source(zip_t* zip, const release_member& member) {
  if (member.source_path.empty()) {
    return zip_source_buffer(zip, member.content.data(), member.content.size(), 0);
  }
  return zip_source_file(zip, member.source_path.c_str(), 0, -1);
}

bool add_member(zip_t* zip, const release_member& member, std::string& error) {
  zip_source_t* source = member_source(zip, member);
  if (source == nullptr) return fail(error, member.name + ": " + zip_strerror(zip));
  // Once this succeeds the archive owns the source; after a failure it is still ours to free.
  zip_int64_t index = zip_file_add(zip, member.name.c_str(), source, ZIP_FL_ENC_CP437);
  if (index < 0) {
    zip_source_free(source);
    return fail(error, member.name + ": " + zip_strerror(zip));
  }
  struct stat status;
  // A generated member has no host file to take a time from. A failed stat is no error: the member
  // just goes without the file's time.
  if (!member.source_path.empty() && stat(member.source_path.c_str(), &status) == 0) {
    zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index), status.st_mtime, 0);
  }
  return true;
}

// Offset of the end-of-central-directory record, searched from the end; the
// size of the file when there is none.
std::size_t find_end_record(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < end_record_size) return bytes.size();
  std::size_t lowest = bytes.size() > end_record_search_max ? bytes.size() - end_record_search_max : 0;
  // The decrement comes after the comparison, so lowest itself is tried too. With a 22-byte record
  // and a 100-byte file, the offsets run from 78 down to 0. Going backwards keeps signature bytes
  // inside a member's data from being found first.
  for (std::size_t at = bytes.size() - end_record_size + 1; at-- > lowest;) {
    if (read_u32(bytes, at) == end_record_signature) return at;
  }
  return bytes.size();
}

}  // namespace

bool write_archive(const std::string& path, const release_archive& archive, std::string& error) {
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (zip == nullptr) {
    // Without a zip_t to ask, the reason is only in code, and a temporary error object turns it
    // into text.
    zip_error_t open_error;
    zip_error_init_with_code(&open_error, code);
    error = path + ": " + zip_error_strerror(&open_error);
    zip_error_fini(&open_error);
    return false;
  }
  for (const release_member& member : archive.members) {
    if (!add_member(zip, member, error)) {
      zip_discard(zip);
      return false;
    }
  }
  // The archive is written here. A failed close leaves zip allocated, so its message is copied
  // first and zip is discarded after that.
  if (zip_close(zip) != 0) {
    error = path + ": " + zip_strerror(zip);
    zip_discard(zip);
    return false;
  }
  return true;
}

bool rewrite_with_data_descriptors(const std::string& path, std::string& error) {
  std::string archive;
  std::string reason;
  if (!read_whole_file(path, archive, reason)) return fail(error, path + ": cannot be read: " + reason);
  const std::vector<uint8_t> old_bytes(archive.begin(), archive.end());
  auto at = [&](std::size_t offset) { return old_bytes.begin() + static_cast<std::ptrdiff_t>(offset); };
  std::size_t end_record = find_end_record(old_bytes);
  if (end_record == old_bytes.size()) return fail(error, path + ": no end-of-central-directory record");
  uint32_t entries = read_u16(old_bytes, end_record + 10);
  std::size_t central = read_u32(old_bytes, end_record + 16);

  std::vector<uint8_t> bytes;
  std::vector<uint8_t> directory;
  for (uint32_t entry = 0; entry < entries; ++entry) {
    if (central + central_header_size > end_record || read_u32(old_bytes, central) != central_header_signature) {
      return fail(error, path + ": the central directory is damaged");
    }
    // The fixed header is followed by a name, an extra field and a comment, whose lengths stand at
    // 28, 30 and 32.
    std::size_t record_size = central_header_size + read_u16(old_bytes, central + 28) +
                              read_u16(old_bytes, central + 30) + read_u16(old_bytes, central + 32);
    std::vector<uint8_t> record(at(central), at(central + record_size));
    std::size_t local = read_u32(record, 42);
    uint32_t compressed_size = read_u32(record, 20);
    if (local + local_header_size > old_bytes.size() || read_u32(old_bytes, local) != local_header_signature) {
      return fail(error, path + ": a local header is missing");
    }
    // Measured from the local header itself, as its extra field may differ in length from the one
    // in the directory.
    std::size_t header_size = local_header_size + read_u16(old_bytes, local + 26) + read_u16(old_bytes, local + 28);
    if (local + header_size + compressed_size > old_bytes.size()) return fail(error, path + ": a member is cut short");

    // Each descriptor adds 16 bytes, so with members stored in directory order the second moves by
    // 16 and the third by 32.
    std::size_t new_local = bytes.size();
    bytes.insert(bytes.end(), at(local), at(local + header_size + compressed_size));
    write_u16(bytes, new_local + 6, read_u16(bytes, new_local + 6) | flag_data_descriptor);
    // The checksum and both sizes become zero here; the descriptor appended after the data carries
    // them instead.
    write_u32(bytes, new_local + 14, 0);
    write_u32(bytes, new_local + 18, 0);
    write_u32(bytes, new_local + 22, 0);
    append_u32(bytes, data_descriptor_signature);
    append_u32(bytes, read_u32(record, 16));
    append_u32(bytes, compressed_size);
    append_u32(bytes, read_u32(record, 24));

    // The directory record keeps its checksum and sizes; only the flag and the member's new offset
    // change.
    write_u16(record, 8, read_u16(record, 8) | flag_data_descriptor);
    write_u32(record, 42, static_cast<uint32_t>(new_local));
    directory.insert(directory.end(), record.begin(), record.end());
    central += record_size;
  }
  std::vector<uint8_t> end(at(end_record), old_bytes.end());
  write_u32(end, 12, static_cast<uint32_t>(directory.size()));
  // Taken before the directory is appended, while the length of bytes is still the offset where
  // the directory will start.
  write_u32(end, 16, static_cast<uint32_t>(bytes.size()));
  bytes.insert(bytes.end(), directory.begin(), directory.end());
  bytes.insert(bytes.end(), end.begin(), end.end());
  // The file on disk is untouched until here, so the failures above leave the old archive as it
  // was.
  if (!write_whole_file(path, std::string(bytes.begin(), bytes.end()), reason)) {
    return fail(error, path + ": cannot be written: " + reason);
  }
  return true;
}
