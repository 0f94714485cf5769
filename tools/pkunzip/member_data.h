// A member's data, stored or deflated, unpacked into a file and checked against
// its central-directory entry: its size and its CRC-32.
#pragma once

#include <string>

#include "platform/dos/dos.h"
#include "tools/pkunzip/central_directory.h"
#include "tools/pkunzip/pkunzip_status.h"

// Whether the member's data can be unpacked at all: not encrypted, stored or
// deflated, a stored member's two sizes the same, and all of it inside the
// archive. False with the reason.
bool member_can_be_unpacked(const archive_file& archive, const member_entry& entry, std::string& reason);

// Writes the member's unpacked bytes to output (open for binary writing).
// pkunzip_damaged_member when the data does not unpack, unpacks to another size
// than the entry's (writing stops at the entry's size) or fails its CRC;
// pkunzip_write_failed when a write fails (reason: the DOS error). Throws
// std::bad_alloc when the decompressor finds no memory.
pkunzip_status unpack_member(const archive_file& archive, const member_entry& entry, dos_file* output,
                             std::string& reason);
