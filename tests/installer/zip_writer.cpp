// ZIP archives written as the published format lays them out.
#include "tests/installer/zip_writer.h"

#include "tests/common/temp_dir.h"

namespace installer_testing {

namespace {

// Builds a ZIP archive as one string in memory, which write_zip then puts on disk. zip_bytes goes
// through the members once, appending local headers and data to out while the central directory
// grows in a string of its own; the directory and the end records that point to it follow the last
// member. Offsets are read from out.size() as the bytes go in, so nothing may later be inserted
// before them.
void put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// The low half goes first, as ZIP fields are little-endian: 0x04034B50 would come out as the bytes
// "PK", 3, 4.
void put32(std::string& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

void put64(std::string& out, uint64_t value) {
  put32(out, static_cast<uint32_t>(value & 0xFFFFFFFF));
  put32(out, static_cast<uint32_t>(value >> 32));
}

constexpr uint32_t zip64_marker = 0xFFFFFFFF;  // "see the ZIP64 record"
constexpr uint16_t zip64_extra_id = 0x0001;
constexpr uint16_t zip64_offset_extra_size = 12;  // id, length, the 64-bit offset

}  // namespace

// The CRC-32 that ZIP uses, worked out bit by bit. The register starts as all ones and is inverted
// at the end, so empty data gives 0.
uint32_t crc32_of(const std::string& data) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : data) {
    crc ^= byte;
    // 0 - (crc & 1) is all ones when the bit shifted out is 1 and zero otherwise, so the
    // polynomial is mixed in just for a 1 bit.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

std::string zip_bytes(const std::vector<zip_member>& members, const zip_options& options) {
  std::string out;
  std::string directory;
  const uint16_t flags = options.data_descriptors ? 0x0008 : 0;
  std::vector<uint32_t> offsets;
  for (const zip_member& member : members) {
    // Taken before the signature is written, so it is where the header starts. It is kept for
    // later members that name this one in local_header_of.
    offsets.push_back(static_cast<uint32_t>(out.size()));
    const std::string& local_name = member.local_name.empty() ? member.name : member.local_name;
    uint32_t crc = crc32_of(member.data);
    auto size = static_cast<uint32_t>(member.data.size());
    out += "PK\x03\x04";
    put16(out, 20);
    put16(out, flags);
    put16(out, 0);  // stored
    put16(out, options.dos_time);
    put16(out, options.dos_date);
    put32(out, options.data_descriptors ? 0 : crc);
    put32(out, options.data_descriptors ? 0 : size);
    put32(out, options.data_descriptors ? 0 : size);
    put16(out, static_cast<uint32_t>(local_name.size()));
    put16(out, 0);
    out += local_name;
    out += member.data;
    if (options.data_descriptors) {
      // With bit 3 set the real CRC and sizes come after the data. Stored members are not
      // compressed, so both sizes are the same.
      out += "PK\x07\x08";
      put32(out, crc);
      put32(out, size);
      put32(out, size);
    }
    // An entry that gives another member's header carries that member's CRC and
    // sizes too, so that nothing but the name tells it.
    uint32_t offset = offsets.back();
    if (member.local_header_of >= 0) {
      const auto other = static_cast<size_t>(member.local_header_of);
      crc = crc32_of(members.at(other).data);
      size = static_cast<uint32_t>(members.at(other).data.size());
      // offsets holds entries up to this member, so at() throws for a later index.
      offset = offsets.at(other);
    }
    directory += "PK\x01\x02";
    put16(directory, 20);
    put16(directory, 20);
    put16(directory, flags);
    put16(directory, 0);
    put16(directory, options.dos_time);
    put16(directory, options.dos_date);
    put32(directory, crc);
    put32(directory, size);
    put32(directory, size);
    put16(directory, static_cast<uint32_t>(member.name.size()));
    put16(directory, options.zip64 ? zip64_offset_extra_size : 0);  // extra
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, options.zip64 ? zip64_marker : offset);
    directory += member.name;
    if (options.zip64) {
      put16(directory, zip64_extra_id);
      // The length counts just the 8 bytes of the offset, not the id and length fields before it.
      put16(directory, 8);
      put64(directory, offset);
    }
  }
  // The directory collected so far is dropped, and the archive ends with the last member's data or
  // descriptor.
  if (!options.central_directory) return out;
  const auto directory_offset = static_cast<uint32_t>(out.size());
  out += directory;
  if (options.zip64) {
    const auto end_record_offset = static_cast<uint64_t>(out.size());
    out += "PK\x06\x06";
    // Two 16-bit, two 32-bit and four 64-bit fields follow: 4 + 8 + 32 = 44.
    put64(out, 44);  // the record's size after this field
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, members.size());
    put64(out, members.size());
    put64(out, directory.size());
    put64(out, directory_offset);
    // The locator leads from the ordinary end record back to the 64-bit one, so it must stand
    // directly before the ordinary record.
    out += "PK\x06\x07";
    put32(out, 0);
    put64(out, end_record_offset);
    put32(out, 1);
  }
  out += "PK\x05\x06";
  put16(out, 0);
  put16(out, 0);
  // 0xFFFF sends the reader to the 64-bit record for the count, as zip64_marker does for the
  // directory's offset.
  put16(out, options.zip64 ? 0xFFFF : static_cast<uint32_t>(members.size() & 0xFFFF));
  put16(out, options.zip64 ? 0xFFFF : static_cast<uint32_t>(members.size() & 0xFFFF));
  put32(out, static_cast<uint32_t>(directory.size()));
  put32(out, options.zip64 ? zip64_marker : directory_offset);
  put16(out, 0);
  return out;
}

void write_zip(const std::filesystem::path& path, const std::vector<zip_member>& members,
               const zip_options& options) {
  testing_support::write_file(path, zip_bytes(members, options));
}

}  // namespace installer_testing
