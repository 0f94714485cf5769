// Find first / next on the caller's own find block, and free space, as the
// installer asks DOS for them. The transfer area points at the caller's block only
// for the length of each call, so several searches can run at once.
#pragma once

#include <cstdint>

#include "platform/dos/dos.h"

// "find first": 1 when a matching entry was found (its data in the block), 0 when none.
int fnd1st(dos_find_block* block, const char* pattern, uint8_t attributes);
// "find next": the search of an earlier fnd1st on the same block goes on; 1 when
// another entry was found, 0 when the search is exhausted.
int fndnxt(dos_find_block* block);

// Free bytes of a drive (0 current, 1 A, ...): available clusters x sectors per
// cluster x bytes per sector, in 32 bits.
uint32_t disk_free_bytes(int drive);

void save_transfer_area();
void restore_transfer_area();
