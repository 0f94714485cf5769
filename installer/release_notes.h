// The release notes viewer: a read-only pager over the ".RLN" member with line
// and page scrolling, reading the file only as far as it is shown.
#pragma once

#include <cstdint>

#include "platform/dos/dos.h"

// Shows notes_file_name until ESC; nothing when there is none or it cannot be
// opened.
void show_release_notes();

// Line n of the notes without its line end, or null when there is no such
// line (or it ends in Ctrl-Z, which hides it).
const char* notes_line(dos_file* file, int16_t n);
