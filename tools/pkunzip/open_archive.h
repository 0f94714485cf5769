// The first step of both extracting and listing: the archive that a DOS path
// names, opened, and its central directory read.
#pragma once

#include "tools/pkunzip/central_directory.h"
#include "tools/pkunzip/pkunzip_status.h"

// Opens the archive at the DOS path archive into zip and hands each entry of
// its central directory to each (read_central_directory). pkunzip_bad_archive,
// told on standard error, when the path leads nowhere or the file is no
// archive or its directory is damaged; what each took is then to be dropped.
pkunzip_status open_archive(const char* archive, archive_file& zip, const entry_visitor& each);
