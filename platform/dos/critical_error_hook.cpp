// The critical-error hook: disk errors DOS reports through interrupt 24h call the
// installed handler with what DOS passes (status byte, drive, error code, device
// header), and the handler's answer retries, fails or aborts the program.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos_internal.h"
#include "platform/dos/host_calls.h"

namespace {

// Bits 3 to 5 of the status byte: fail, retry and ignore are allowed answers (DOS 3).
constexpr uint8_t all_answers_allowed = 0x38;

// A block device's header: attribute word bit 15 clear; at the name's place a
// block device keeps its unit count.
const uint8_t disk_device_header[18] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

void dos_set_critical_error_vector(dos_critical_error_vector handler) { dos().critical_vector = handler; }

dos_critical_error_vector dos_get_critical_error_vector() { return dos().critical_vector; }

int raise_critical_error(int drive, bool write, uint8_t error_code) {
  dos_critical_error_vector handler = dos().critical_vector;
  if (handler == nullptr) return dos_critical_fail;
  dos_critical_error error = {
      static_cast<uint8_t>(all_answers_allowed | (write ? dos_critical_write : 0)),
      static_cast<uint8_t>(drive),
      error_code,
      disk_device_header,
  };
  int answer = handler(error);
  if (answer == dos_critical_abort) std::exit(dos_critical_abort_exit_status);
  return answer == dos_critical_retry ? dos_critical_retry : dos_critical_fail;
}

int dos_error_of(int host_errno, bool write, int& critical_code) {
  switch (host_errno) {
    case EACCES:
    case EPERM:
    case EROFS:
      if (!write) return dos_error_access_denied;
      critical_code = dos_critical_error_write_protect;
      return dos_error_write_protect;
    case EIO:
      critical_code = dos_critical_error_general_failure;
      return dos_error_general_failure;
    case ENOENT:
      return dos_error_file_not_found;
    case ENOTDIR:
      return dos_error_path_not_found;
    case EMFILE:
    case ENFILE:
      return dos_error_too_many_open_files;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // the file-size limit: to DOS the disk is full
      return dos_error_disk_full;
    case EXDEV:
      return dos_error_not_same_device;
    case EEXIST:
      return dos_error_file_exists;
    default:
      return dos_error_access_denied;
  }
}

bool retry_after_host_failure(const char* call, const std::string& host_path, int drive, bool write) {
  int host_errno = errno;
  log_host_failure(call, host_errno, host_path);
  int critical_code = -1;
  int error = dos_error_of(host_errno, write, critical_code);
  if (critical_code >= 0 &&
      raise_critical_error(drive, write, static_cast<uint8_t>(critical_code)) == dos_critical_retry) {
    return true;
  }
  dos_fail(error);
  return false;
}

int wait_for_writable_folder(const std::string& host_folder, int drive) {
  for (;;) {
    struct stat status;
    // A folder that cannot be looked at is left to the host call, which reports it.
    if (dos_calls.stat(host_folder.c_str(), &status) != 0 || (status.st_mode & S_IWUSR) != 0) return dos_ok;
    if (raise_critical_error(drive, true, dos_critical_error_write_protect) != dos_critical_retry) {
      return dos_error_write_protect;
    }
  }
}

void log_host_failure(const char* call, int host_errno, const std::string& host_path) {
  const char* log_name = std::getenv("DOS_LOG");
  if (log_name == nullptr || log_name[0] == '\0') return;
  if (FILE* log = std::fopen(log_name, "a")) {
    std::fprintf(log, "%s: errno %d (%s): %s\n", call, host_errno, std::strerror(host_errno), host_path.c_str());
    std::fclose(log);
  }
}
