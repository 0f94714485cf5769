// DOS's words for its error codes, as its command interpreter prints them, for
// the programs that tell why a DOS call failed.
#include <string>

#include "platform/dos/dos.h"

namespace {

// Null for a code without a case, dos_ok included, so test the result before building a string
// from it. The texts are literals: nobody frees them.
const char* words_of(int code) {
  switch (code) {
    case dos_error_invalid_function: return "invalid function";
    case dos_error_file_not_found: return "file not found";
    case dos_error_path_not_found: return "path not found";
    case dos_error_too_many_open_files: return "too many open files";
    case dos_error_access_denied: return "access denied";
    case dos_error_invalid_handle: return "invalid handle";
    case dos_error_invalid_access: return "invalid access code";
    case dos_error_invalid_drive: return "invalid drive";
    case dos_error_current_directory: return "attempt to remove the current directory";
    case dos_error_not_same_device: return "not same device";
    case dos_error_no_more_files: return "no more files";
    case dos_error_write_protect: return "write protect error";
    case dos_error_not_ready: return "drive not ready";
    case dos_error_general_failure: return "general failure";
    case dos_error_disk_full: return "insufficient disk space";
    case dos_error_file_exists: return "file exists";
    default: return nullptr;
  }
}

}  // namespace

std::string dos_error_reason(int code) {
  // The code is told in decimal though the enum lists it in hex: dos_error_disk_full, 0x27, gives
  // "insufficient disk space (DOS error 39)".
  const std::string number = "DOS error " + std::to_string(code);
  const char* words = words_of(code);
  return words == nullptr ? number : std::string(words) + " (" + number + ")";
}

// The text below spells the limit out by hand, so changing the constant stops the build here until
// both agree.
static_assert(dos_largest_file == 2147483647, "the figure the reason below gives");

std::string dos_open_failure_reason(const char* path, int code) {
  // Asked first, whatever the code: dos_fopen refuses an oversized file with error 5, the same as
  // a read-only one, so the code alone cannot tell them apart.
  if (dos_names_oversized_file(path)) return "it is larger than the 2,147,483,647 bytes a DOS file can hold";
  return dos_error_reason(code);
}
