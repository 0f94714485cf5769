// The checks of OLD, NEW and OUTPUT: through the DOS layer, as the merge opens
// them, with the DOS error put in words.
#include "tools/mergemsg/file_checks.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/dos/dos.h"

namespace {

bool is_folder(const char* dos_path) {
  std::string host_path;
  std::error_code not_there;
  return dos_host_path(dos_path, host_path) && std::filesystem::is_directory(host_path, not_there);
}

}  // namespace

bool file_check::names_nothing() const {
  return dos_error == dos_error_file_not_found || dos_error == dos_error_path_not_found ||
         dos_error == dos_error_invalid_drive;
}

file_check check_input(const char* dos_path) {
  const dos_file_handle file(dos_fopen(dos_path, "rb"));
  if (file) return {};
  const int error = dos_last_error();
  if (is_folder(dos_path)) return {"it is a folder"};
  return {dos_open_failure_reason(dos_path, error), error};
}

file_check check_output(const char* dos_path) {
  std::string host_path;
  if (!dos_host_path(dos_path, host_path)) return {dos_error_reason(dos_last_error()), dos_last_error()};
  struct stat status {};
  if (stat(host_path.c_str(), &status) != 0) return {};
  if (S_ISDIR(status.st_mode)) return {"it is a folder"};
  // DOS keeps the read-only attribute in the owner's write permission.
  if (S_ISREG(status.st_mode) && (status.st_mode & S_IWUSR) == 0) return {"it is read-only"};
  return {};
}

bool names_the_same_file(const char* dos_path_a, const char* dos_path_b) {
  std::string host_a, host_b;
  if (!dos_host_path(dos_path_a, host_a) || !dos_host_path(dos_path_b, host_b)) return false;
  std::error_code not_there;
  return std::filesystem::equivalent(host_a, host_b, not_there);
}
