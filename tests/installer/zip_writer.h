// Small ZIP archives for the installer's tests, written byte by byte so that a
// test can choose what tools would not: data descriptors, any member name,
// thousands of members, a missing central directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace installer_testing {

struct zip_member {
  std::string name;
  std::string data;
  std::string local_name = {};  // the local header's name when it is not the central directory's
  int local_header_of = -1;     // an earlier member (by index) whose local header the central entry gives
};

struct zip_options {
  bool data_descriptors = false;     // general-purpose bit 3: sizes 0 in the local headers
  bool central_directory = true;     // false: local headers only, no directory, no end record
  uint16_t dos_date = 0x5A21;        // 2025-01-01
  uint16_t dos_time = 0x6000;        // 12:00:00
  bool zip64 = false;                // the local header offsets and the end record in their 64-bit forms
};

uint32_t crc32_of(const std::string& data);

// The archive's bytes, members stored (method 0).
std::string zip_bytes(const std::vector<zip_member>& members, const zip_options& options = {});
void write_zip(const std::filesystem::path& path, const std::vector<zip_member>& members,
               const zip_options& options = {});

}  // namespace installer_testing
