// The member list of a ZIP archive, read from its central directory.
#pragma once

// Opens an archive and checks that it starts with a local file header and has
// a central directory that its end record points at. False (and nothing left
// open) when it is no such archive.
bool open_archive(const char* name);

// The next member's name (at most 19 characters), or null when the central
// directory has been read to its end; the archive is then closed. A name with
// a folder, a drive, ".." or that is no DOS file name stops the run.
const char* next_archive_member();

