// What the terminal back end can tell about its own work (for the benchmark).
#pragma once

#include <cstdint>

// Bytes the terminal back end has written since the start.
int64_t pc_terminal_bytes_written();
