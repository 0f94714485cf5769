// Extracting one member of an archive into the current DOS folder, as
// "pkunzip.exe -# -o ARCHIVE MEMBER" does for the installer.
#pragma once

// Exit statuses of pkunzip.exe.
enum pkunzip_status : int {
  pkunzip_ok = 0,
  pkunzip_bad_command_line = 1,  // not "[-#] [-o] ARCHIVE MEMBER"
  pkunzip_bad_archive = 2,       // the archive cannot be opened, or is no ZIP archive
  pkunzip_no_such_member = 3,    // the archive holds no member of that name
  pkunzip_unsafe_name = 4,       // the member's name has a folder, a drive or "..", or is no DOS file name
  pkunzip_cannot_create = 5,     // the file cannot be created or replaced, or exists and -o was not given
  pkunzip_damaged_member = 6,    // the member's data cannot be read back whole (CRC, decompression), or
                                 // its local header names another file
  pkunzip_write_failed = 7,      // the file cannot be written whole (disk full, file-size limit, memory)
};

// Writes member (looked up without regard to case) of the archive at the DOS
// path archive into the current DOS folder under its stored name, replacing a
// file of that name in any letter case when overwrite is set, and gives it
// the member's date and time. The member is written whole into a work file
// first, which then takes the file's place in one step. Nothing is printed on
// success; a failure is told on standard error and leaves no work file and the
// replaced file as it was.
pkunzip_status extract_member(const char* archive, const char* member, bool overwrite);
