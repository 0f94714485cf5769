// A member's local header against its central-directory entry. The data is read
// from the local header the entry points at; an entry that points at another
// member's header (a damaged or crafted archive) would give that member's bytes
// under this member's name.
#pragma once

#include <cstdint>
#include <string>

// Whether the entry at index (in central-directory order) of the archive at the
// host path is named central_name and its local header carries the same name,
// letter case aside. False with the reason ("its local header names X.TXT")
// otherwise, also when the records that lead there cannot be read.
bool local_header_names_member(const std::string& host_path, uint64_t index, const std::string& central_name,
                               std::string& reason);
