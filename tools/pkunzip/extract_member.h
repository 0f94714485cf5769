// Extracting one member of an archive into the current DOS folder, as
// "pkunzip.exe -# -o ARCHIVE MEMBER" does for the installer.
#pragma once

#include "tools/pkunzip/pkunzip_status.h"

// Writes member (looked up without regard to case) of the archive at the DOS
// path archive into the current DOS folder under its stored name, replacing a
// file of that name in any letter case when overwrite is set, and gives it
// the member's date and time. The member is written whole into a work file
// first, which then takes the file's place in one step. Nothing is printed on
// success; a failure is told on standard error and leaves no work file and the
// replaced file as it was.
pkunzip_status extract_member(const char* archive, const char* member, bool overwrite);
