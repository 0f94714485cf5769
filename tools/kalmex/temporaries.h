// The temporaries that compiled files are written through: made beside the
// compiled file, locked while the kalmex that made them runs, and the ones a
// killed kalmex left removed by the next run in that folder.
#pragma once

#include <string>

// True for the names create_locked_temporary gives: ".kalmex-" and the six
// letters or digits that mkstemp puts in place of "XXXXXX", nothing else.
bool is_temporary_name(const std::string& name);

// Creates a temporary in folder, open for reading and writing, and holds an
// exclusive lock (flock) on it until the descriptor is closed, so that no other
// kalmex takes it for a leftover. The descriptor, or -1 with errno; path gets
// the temporary's path.
int create_locked_temporary(const std::string& folder, std::string& path);

// Removes from folder the temporaries whose lock can be taken: their kalmex is
// no longer running. Each one removed is named on standard output, one that
// cannot be removed on standard error; neither stops the run.
void remove_leftover_temporaries(const std::string& folder);
