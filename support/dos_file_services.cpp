// Find first / next on the caller's find block, and free space. The transfer area
// points at the block only for the length of each call.
#include "support/dos_file_services.h"

namespace {

struct find_state {
  void* saved_transfer_area = nullptr;  // remembered at the start of each find call
};
find_state state;

}  // namespace

void save_transfer_area() { state.saved_transfer_area = dos_get_transfer_area(); }

void restore_transfer_area() { dos_set_transfer_area(state.saved_transfer_area); }

int fnd1st(dos_find_block* block, const char* pattern, uint8_t attributes) {
  save_transfer_area();
  dos_set_transfer_area(block);
  int result = dos_find_first(pattern, attributes);
  restore_transfer_area();
  return result == 0 ? 1 : 0;
}

int fndnxt(dos_find_block* block) {
  save_transfer_area();
  dos_set_transfer_area(block);
  int result = dos_find_next();
  restore_transfer_area();
  return result == 0 ? 1 : 0;
}

uint32_t disk_free_bytes(int drive) {
  dos_free_space space;
  dos_get_free_space(drive, &space);
  return static_cast<uint32_t>(space.available_clusters) * space.sectors_per_cluster * space.bytes_per_sector;
}
