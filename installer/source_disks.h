// Source disks: making sure a numbered disk is in the drive, and disk 1's
// record, which sizes the whole installation.
#pragma once

#include <cstdint>

#include "platform/dos/dos.h"

// Returns the identity file "disk<n>.did" of the source directory, open for
// reading. The user is asked to insert the disk until it opens (ESC ends the
// run); with prompt_first the request comes before the first try.
dos_file_handle ask_for_disk(int16_t disk, bool prompt_first);

// Reads disk_count, member_total, bytes_needed and language_name from disk 1's
// open identity file and closes it; a record of fewer than three fields is
// refused with the bell and a request for disk 1.
void read_disk_one_record(dos_file_handle identity);
