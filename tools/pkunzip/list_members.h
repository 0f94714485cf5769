// Listing an archive's members, as "pkunzip.exe -l ARCHIVE" does: what its
// central directory says of each, for an operator to see what it holds.
#pragma once

#include "tools/pkunzip/pkunzip_status.h"

// Writes to standard output, for the archive at the DOS path archive, a
// heading, one line per member in the directory's order (its unpacked size,
// the date and time of its entry as YYYY-MM-DD HH:MM, its name with control
// bytes as \xHH) and a total line (the bytes and the count of members). The
// archive is only read; no file is written. pkunzip_bad_archive as for
// extracting (nothing is listed then); pkunzip_write_failed when standard
// output cannot be written. Failures are told on standard error.
pkunzip_status list_members(const char* archive);
