// The checks of OLD, NEW and OUTPUT: through the DOS layer, as the merge opens
// them, with the DOS error put in words.
#include "tools/mergemsg/file_checks.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "platform/dos/dos.h"

namespace {

bool is_folder(const char* dos_path) {
  std::string host_path;
  std::error_code not_there;
  return dos_host_path(dos_path, host_path) && std::filesystem::is_directory(host_path, not_there);
}

// DOS keeps the read-only attribute in the owner's write permission.
bool is_read_only_file(const char* dos_path) {
  std::string host_path;
  struct stat status {};
  return dos_host_path(dos_path, host_path) && stat(host_path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         (status.st_mode & S_IWUSR) == 0;
}

std::string reason_of(int dos_error) {
  switch (dos_error) {
    case dos_error_file_not_found: return "no such file";
    case dos_error_path_not_found: return "no such folder";
    case dos_error_invalid_drive: return "no such drive";
    case dos_error_too_many_open_files: return "too many open files";
    case dos_error_access_denied: return "access denied";
    default: {
      char text[32];
      std::snprintf(text, sizeof text, "DOS error 0x%02X", static_cast<unsigned>(dos_error));
      return text;
    }
  }
}

}  // namespace

input_check check_input(const char* dos_path) {
  const dos_file_handle file(dos_fopen(dos_path, "rb"));
  if (file) return {};
  const int error = dos_last_error();
  if (is_folder(dos_path)) return {"it is a folder", false};
  return {reason_of(error), error == dos_error_file_not_found};
}

std::string check_output(const char* dos_path) {
  if (is_folder(dos_path)) return "it is a folder";
  if (is_read_only_file(dos_path)) return "it is read-only";
  return "";
}

bool names_the_same_file(const char* dos_path_a, const char* dos_path_b) {
  std::string host_a, host_b;
  if (!dos_host_path(dos_path_a, host_a) || !dos_host_path(dos_path_b, host_b)) return false;
  std::error_code not_there;
  return std::filesystem::equivalent(host_a, host_b, not_there);
}
