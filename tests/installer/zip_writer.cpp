// ZIP archives written as the published format lays them out.
#include "tests/installer/zip_writer.h"

#include "tests/common/temp_dir.h"

namespace installer_testing {

namespace {

void put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

}  // namespace

uint32_t crc32_of(const std::string& data) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

std::string zip_bytes(const std::vector<zip_member>& members, const zip_options& options) {
  std::string out;
  std::string directory;
  const uint16_t flags = options.data_descriptors ? 0x0008 : 0;
  for (const zip_member& member : members) {
    const uint32_t offset = static_cast<uint32_t>(out.size());
    const uint32_t crc = crc32_of(member.data);
    const auto size = static_cast<uint32_t>(member.data.size());
    out += "PK\x03\x04";
    put16(out, 20);
    put16(out, flags);
    put16(out, 0);  // stored
    put16(out, options.dos_time);
    put16(out, options.dos_date);
    put32(out, options.data_descriptors ? 0 : crc);
    put32(out, options.data_descriptors ? 0 : size);
    put32(out, options.data_descriptors ? 0 : size);
    put16(out, static_cast<uint32_t>(member.name.size()));
    put16(out, 0);
    out += member.name;
    out += member.data;
    if (options.data_descriptors) {
      out += "PK\x07\x08";
      put32(out, crc);
      put32(out, size);
      put32(out, size);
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
    put16(directory, 0);  // extra
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory += member.name;
  }
  if (!options.central_directory) return out;
  const auto directory_offset = static_cast<uint32_t>(out.size());
  out += directory;
  out += "PK\x05\x06";
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<uint32_t>(members.size() & 0xFFFF));
  put16(out, static_cast<uint32_t>(members.size() & 0xFFFF));
  put32(out, static_cast<uint32_t>(directory.size()));
  put32(out, directory_offset);
  put16(out, 0);
  return out;
}

void write_zip(const std::filesystem::path& path, const std::vector<zip_member>& members,
               const zip_options& options) {
  testing_support::write_file(path, zip_bytes(members, options));
}

}  // namespace installer_testing
