// Unpacking every copied archive member by member with PKUNZIP, refreshing the
// operator's files on the way: message files merged, module definitions keeping
// their module name, documentation left as it is.
#pragma once

#include <cstdint>

// Unpacks the archives of archive_names in the order they were copied.
void unpack_archives();

// Number of characters before the first dot (the whole name without one).
int16_t name_before_dot(const char* name);

// True when the member is documentation (".DOC") or "NOFILE.DAT" and already
// exists in the destination: it is then kept as it is.
bool keep_if_present(const char* member);
