// The allocation wrappers: every block comes from the heap, and a request the heap
// (or the test budget) cannot meet ends in out_of_memory_stop, never in null.
#include "support/mem.h"

#include <cstdlib>
#include <cstring>

namespace {

struct mem_state {
  int32_t budget = mem_no_allocation_limit;  // bytes still to hand out; -1 no limit
};
mem_state state;

bool budget_allows(uint16_t size) {
  if (state.budget == mem_no_allocation_limit) return true;
  if (size > state.budget) return false;
  state.budget -= size;
  return true;
}

}  // namespace

void mem_set_allocation_limit(int32_t bytes) { state.budget = bytes; }

void* mem_alloc(uint16_t size) {
  // A request for 0 bytes gets a block of 1, so that it is never null either.
  void* block = budget_allows(size) ? std::malloc(size == 0 ? 1 : size) : nullptr;
  if (block == nullptr) out_of_memory_stop();
  return block;
}

void* mem_alloc_zeroed(uint16_t size) {
  void* block = mem_alloc(size);
  std::memset(block, 0, size);
  return block;
}

void* mem_resize(void* old_block, uint16_t old_size, uint16_t new_size) {
  void* block = mem_alloc(new_size);
  if (old_block == nullptr) return block;
  uint16_t kept = old_size < new_size ? old_size : new_size;
  // Kept on purpose: with nothing to copy the old block is not released; callers
  // that pass a size of 0 still own it.
  if (kept != 0) {
    std::memcpy(block, old_block, kept);
    std::free(old_block);
  }
  return block;
}

char* mem_strdup(const char* text) {
  size_t length = std::strlen(text);
  // A copy that needs more than the largest block is a request the heap cannot
  // meet; counted in 16 bits its size would wrap and the copy overrun the block.
  if (length + 1 > UINT16_MAX) out_of_memory_stop();
  char* copy = static_cast<char*>(mem_alloc(static_cast<uint16_t>(length + 1)));
  std::memcpy(copy, text, length + 1);
  return copy;
}
