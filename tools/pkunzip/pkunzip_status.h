// The exit statuses of pkunzip.exe, which the installer reads.
#pragma once

enum pkunzip_status : int {
  pkunzip_ok = 0,
  pkunzip_bad_command_line = 1,  // not "[-#] [-o] ARCHIVE MEMBER" nor "-l ARCHIVE"
  pkunzip_bad_archive = 2,       // the archive cannot be opened, or is no ZIP archive (its end record or
                                 // central directory is missing or damaged)
  pkunzip_no_such_member = 3,    // the archive holds no member of that name
  pkunzip_unsafe_name = 4,       // the member's name has a folder, a drive or "..", or is no DOS file name
  pkunzip_cannot_create = 5,     // the file cannot be created or replaced, or exists and -o was not given
  pkunzip_damaged_member = 6,    // the member's data cannot be read back whole (CRC, size, decompression,
                                 // encryption, a method other than stored or deflated), or its local
                                 // header names another file
  pkunzip_write_failed = 7,      // the file cannot be written whole (disk full, file-size limit, memory), or
                                 // the listing cannot be written
};
