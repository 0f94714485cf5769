// ZIP member lists. The central directory is found through the end-of-central-
// directory record, as the published ZIP format defines: members written with
// data descriptors carry no sizes in their local headers, so walking the local
// headers cannot skip their data.
#include "installer/archive_list.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "installer/state.h"
#include "platform/dos/dos.h"
#include "support/fatal.h"
#include "support/text.h"

namespace {

constexpr size_t header_block_size = 64;           // what open_archive and the scan look at
constexpr size_t end_record_size = 22;              // end of central directory, without its comment
constexpr size_t end_record_search = 22 + 0xFFFF;   // the record and the longest comment
constexpr size_t directory_header_size = 46;        // central directory file header, before its name
constexpr uint16_t local_header_kind = 0x0403;
constexpr uint16_t directory_header_kind = 0x0201;
constexpr uint16_t end_record_kind = 0x0605;
constexpr size_t longest_member_name = 255;         // read whole to judge it; far beyond any DOS name

uint16_t word_at(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

uint32_t long_at(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool is_record(const uint8_t* bytes, uint16_t kind) {
  return bytes[0] == 'P' && bytes[1] == 'K' && word_at(bytes + 2) == kind;
}

// Where the central directory starts and how many members it holds, from the end record.
struct central_directory {
  int32_t offset = -1;  // -1: there is none
  int32_t members = 0;
};

// The central directory, from the end record found searching back from the
// end of the file.
central_directory find_central_directory(dos_file* file) {
  if (dos_fseek(file, 0, SEEK_END) != 0) return {};
  const int32_t file_size = dos_ftell(file);
  if (file_size < static_cast<int32_t>(end_record_size)) return {};
  const size_t tail_size = static_cast<size_t>(file_size) < end_record_search ? static_cast<size_t>(file_size)
                                                                               : end_record_search;
  const int32_t tail_start = file_size - static_cast<int32_t>(tail_size);
  std::vector<uint8_t> tail(tail_size);
  if (dos_fseek(file, tail_start, SEEK_SET) != 0 || dos_fread(tail.data(), 1, tail_size, file) != tail_size) {
    return {};
  }
  for (size_t at = tail_size - end_record_size + 1; at-- > 0;) {
    const uint8_t* record = tail.data() + at;
    if (!is_record(record, end_record_kind)) continue;
    if (at + end_record_size + word_at(record + 20) > tail_size) continue;  // its comment runs past the end
    const uint32_t directory_size = long_at(record + 12);
    const uint32_t directory_offset = long_at(record + 16);
    const auto record_offset = static_cast<uint32_t>(tail_start) + static_cast<uint32_t>(at);
    if (directory_offset > record_offset || directory_size > record_offset - directory_offset) continue;
    return {static_cast<int32_t>(directory_offset), word_at(record + 10)};
  }
  return {};
}

void stop_for_unsafe_name(const char* name) {
  fatal_message("UNSAFE MEMBER NAME IN %s: %.40s", installer.scan.archive_name, name);
}

// The list ends where the central directory does. Ending before the end record's
// count of members, it met a damaged directory or a read error: the members
// after that place would be left out of the installation without a word.
const char* end_of_list() {
  archive_scan& scan = installer.scan;
  scan.file.reset();
  if (scan.members_left != 0) fatal_message("INVALID ZIP FILE: %s", scan.archive_name);
  return nullptr;
}

}  // namespace

bool open_archive(const char* name) {
  archive_scan& scan = installer.scan;
  dos_file_handle file(dos_fopen(name, "rb"));
  if (!file) return false;
  uint8_t block[header_block_size];
  if (dos_fread(block, 1, sizeof block, file.get()) != sizeof block || !is_record(block, local_header_kind)) {
    return false;
  }
  const central_directory directory = find_central_directory(file.get());
  if (directory.offset < 0) return false;
  scan.file = std::move(file);
  scan.position = directory.offset;
  scan.members_left = directory.members;
  std::snprintf(scan.archive_name, sizeof scan.archive_name, "%s", name);
  return true;
}

const char* next_archive_member() {
  archive_scan& scan = installer.scan;
  if (!scan.file) return nullptr;
  dos_file* file = scan.file.get();
  uint8_t block[header_block_size];
  // A failed seek, a short read or any other record ends the list.
  if (dos_fseek(file, scan.position, SEEK_SET) != 0 || dos_fread(block, 1, sizeof block, file) != sizeof block ||
      word_at(block + 2) != directory_header_kind) {
    return end_of_list();
  }
  const uint16_t name_length = word_at(block + 28);
  char name[longest_member_name + 1];
  const size_t kept = name_length < longest_member_name ? name_length : longest_member_name;
  if (dos_fseek(file, scan.position + static_cast<int32_t>(directory_header_size), SEEK_SET) != 0 ||
      dos_fread(name, 1, kept, file) != kept) {
    return end_of_list();
  }
  name[kept] = '\0';
  // The name becomes a file of the destination: it must name nothing else.
  if (name_length != kept || std::strlen(name) != kept || !dos_is_file_name(name)) stop_for_unsafe_name(name);
  scan.position += static_cast<int32_t>(directory_header_size + name_length + word_at(block + 30) + word_at(block + 32));
  --scan.members_left;
  bounded_copy(scan.member_name, name, member_name_size);
  return scan.member_name;
}
