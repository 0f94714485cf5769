// The allocation wrappers: blocks of at most 65,535 bytes that never come back
// null. When the heap cannot give one, out_of_memory_stop ends the run (status 49).
// Blocks are released with std::free; the wrappers add no header of their own.
#pragma once

#include <cstdint>

void* mem_alloc(uint16_t size);
void* mem_alloc_zeroed(uint16_t size);
// A block of new_size holding the start of the old one. The old block is released
// only when something was copied (old or new size 0 copies nothing).
void* mem_resize(void* old_block, uint16_t old_size, uint16_t new_size);
char* mem_strdup(const char* text);

// The out-of-memory stop of the stop library linked in (screen or console).
[[noreturn]] void out_of_memory_stop();

// A budget of bytes that the wrappers may still hand out, so that tests reach the
// out-of-memory stop: each allocation is taken from it, and one that does not fit
// stops the run. mem_no_allocation_limit (the start) removes the budget.
constexpr int32_t mem_no_allocation_limit = -1;
void mem_set_allocation_limit(int32_t bytes);
