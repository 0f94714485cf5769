// Writing a release archive: the members with libzip, and on request the form
// that stream writers leave (sizes after the data, in data descriptors).
#pragma once

#include <string>

#include "tools/mkdist/release_description.h"

// Writes the archive at path with the members in order; a file member keeps
// its file's last-write time. False with a message on failure.
bool write_archive(const std::string& path, const release_archive& archive, std::string& error);

// Rewrites the archive at path as a writer that cannot seek back leaves it:
// general-purpose flag bit 3 set, CRC and sizes 0 in every local header, a data
// descriptor (signature 0x08074B50, CRC, compressed and uncompressed size)
// after each member's data, the central directory as before with the new
// offsets.
bool rewrite_with_data_descriptors(const std::string& path, std::string& error);
