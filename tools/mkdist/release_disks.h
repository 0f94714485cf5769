// Laying out the release disks: the archives of every disk, "DISK%d.DID" for
// each, the installer and PKUNZIP.EXE on disk 1, and the disk-1 record.
#pragma once

#include <cstdint>
#include <string>

#include "tools/mkdist/release_description.h"

struct disk_options {
  bool one_folder = false;        // every disk's files in the output folder itself, not in DISK1, DISK2, ...
  bool data_descriptors = false;  // archives in the form stream writers leave
  std::string installer_path;     // copied to disk 1 as INSTALL.EXE; none when empty
  std::string pkunzip_path;       // copied to disk 1 as PKUNZIP.EXE; none when empty
};

// What disk 1's identity file says ("%d %d %ld %s").
struct disk1_record {
  int disk_count = 0;
  int member_total = 0;   // members of every archive the installer copies
  int32_t bytes_needed = 0;
  std::string language;   // empty: the record has three fields
};

constexpr const char* installer_disk_name = "INSTALL.EXE";
constexpr const char* pkunzip_disk_name = "PKUNZIP.EXE";

// The record's text, as disk 1's identity file holds it (CR LF ended).
std::string disk1_record_text(const disk1_record& record);

// Writes the disks into output_folder, which must be empty or missing. False
// with a message on failure.
bool write_release_disks(const release_description& release, const std::string& output_folder,
                         const disk_options& options, disk1_record& record, std::string& error);
