// Copying every source disk's archives into the destination, one file copy
// with its date, and the progress box that copying and unpacking keep up.
#pragma once

#include <cstdint>

// Copies the "*.zip" of disks 1 to disk_count into the destination, asking for
// each later disk; an archive met again on a later disk is copied once.
void copy_archives();

// Copies one file through a 16384-byte buffer; the copy gets the source's
// date and time. Every failure is fatal.
void copy_file(const char* from, const char* to);

// Whether name is one of archive_names (exact comparison).
bool is_copied_archive(const char* name);

// Shows text followed by "..." and the share of the work done at step: each
// archive copied counts five units, each member unpacked one.
void show_progress(const char* text, int16_t step);
