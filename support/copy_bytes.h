// A block copy between two open files through one 512-byte transfer buffer.
#pragma once

#include <cstdint>

#include "platform/dos/dos.h"

// Copies up to count bytes (less at the end of the source); the number written.
int32_t copy_file_bytes(dos_file* source, dos_file* destination, int32_t count);
