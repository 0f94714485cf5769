// Free space as DOS function 36h reports it: 512-byte sectors, at most 64 sectors
// a cluster and at most 65,535 clusters, so that the product stays at or below
// 0x7FFF8000 and a signed 32-bit comparison with it is always right.
// DOS_FREE_<letter>=bytes fixes what a drive reports as free.
#include <cstdlib>
#include <string>

#include "platform/dos/dos_internal.h"
#include "platform/dos/host_calls.h"

namespace {

constexpr uint16_t bytes_per_sector = 512;
constexpr uint16_t largest_cluster = 64;       // sectors
constexpr uint64_t most_clusters = 65535;
constexpr uint16_t no_such_drive = 0xFFFF;     // in sectors per cluster, as DOS reports it

bool fixed_free_bytes(int drive, uint64_t& bytes) {
  std::string name = std::string("DOS_FREE_") + static_cast<char>('A' + drive);
  const char* setting = std::getenv(name.c_str());
  if (setting == nullptr || setting[0] == '\0') return false;
  char* end;
  unsigned long long value = std::strtoull(setting, &end, 10);
  if (*end != '\0') return false;
  bytes = value;
  return true;
}

}  // namespace

bool dos_get_free_space(int drive, dos_free_space* space) {
  *space = {no_such_drive, 0, 0, 0};
  int index = drive == 0 ? dos().current_drive : drive - 1;
  if (index < 0 || index >= dos_drive_count || dos().drives[index].folder.empty()) return dos_fail(dos_error_invalid_drive) == 0;
  dos_located root;
  std::string root_text = std::string(1, static_cast<char>('A' + index)) + ":\\";
  int error = locate_dos_path(root_text.c_str(), false, root);
  if (error != dos_ok) return dos_fail(error) == 0;

  struct statvfs host = {};
  while (dos_calls.statvfs(root.root.c_str(), &host) != 0) {
    if (!retry_after_host_failure("statvfs", root.root, index, false)) return false;
  }
  uint64_t free_bytes = static_cast<uint64_t>(host.f_bavail) * host.f_frsize;
  uint64_t total_bytes = static_cast<uint64_t>(host.f_blocks) * host.f_frsize;
  // A fixed amount is reported exactly (in whole sectors): the drive is as big as that.
  if (fixed_free_bytes(index, free_bytes)) total_bytes = free_bytes;

  uint64_t free_sectors = free_bytes / bytes_per_sector;
  uint64_t total_sectors = total_bytes / bytes_per_sector;
  uint16_t sectors_per_cluster = 1;
  while (sectors_per_cluster < largest_cluster && total_sectors / sectors_per_cluster > most_clusters) sectors_per_cluster *= 2;
  uint64_t free_clusters = free_sectors / sectors_per_cluster;
  uint64_t total_clusters = total_sectors / sectors_per_cluster;
  space->sectors_per_cluster = sectors_per_cluster;
  space->available_clusters = static_cast<uint16_t>(free_clusters > most_clusters ? most_clusters : free_clusters);
  space->bytes_per_sector = bytes_per_sector;
  space->total_clusters = static_cast<uint16_t>(total_clusters > most_clusters ? most_clusters : total_clusters);
  return true;
}
