// Paths of any length and content: folding never fails badly, and wherever a path
// lands on the host, it lands inside the drive's folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/common/quiet_program_messages.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

namespace {

// Empty until the first input builds the folders, then the host folder of C:, kept for all later
// inputs.
std::string drive_root;

void set_up_drives() {
  char pattern[] = "/tmp/qelvo-dos-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  drive_root = pattern;
  std::filesystem::create_directories(drive_root + "/c/SUB/DEEP");
  std::filesystem::create_directories(drive_root + "/outside");
  // A link inside the drive to a folder beside it, so that a path through OUT can lead out of c.
  std::filesystem::create_symlink(drive_root + "/outside", drive_root + "/c/OUT");
  setenv("DOS_DRIVE_C", (drive_root + "/c").c_str(), 1);
  dos_reload_settings();
  // Counted from 1, so 3 is C:, which folded.drive below, counted from 0, has as 2.
  dos_set_drive(3);
  // Added last, since the lines above need the parent folder; a host path under "/outside" now
  // fails the prefix check.
  drive_root += "/c";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_keep_program_messages_off_the_terminal(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (drive_root.empty()) set_up_drives();
  std::string path(reinterpret_cast<const char*>(data), size);
  // Without a NUL, find gives npos and substr keeps everything.
  path = path.substr(0, path.find('\0'));
  dos_path folded;
  if (fold_dos_path(path.c_str(), folded) == dos_ok && folded.drive == 2) {
    for (const std::string& name : folded.names) {
      if (name.empty() || name == "." || name == "..") std::abort();
    }
    std::string host;
    if (dos_host_path(path.c_str(), host) && host.compare(0, drive_root.size(), drive_root) != 0) std::abort();
  }
  return 0;
}
