// Deleting and renaming files, making and removing folders (DOS functions 41h,
// 56h, 39h and 3Ah), and the tools' replacing of a file in one step.

#include <initializer_list>

#include "platform/dos/dos_internal.h"
#include "platform/dos/host_calls.h"

namespace {

// Runs a host call that changes the entries of host folders (a rename's
// target folder first, then its source), asking the critical-error handler
// about write-protected folders and I/O errors; 0 or -1 with the DOS error. A
// folder named twice is checked once.
template <typename Call>
int change_folder(const char* name, std::initializer_list<const std::string*> host_folders, const std::string& host_path,
                  int drive, Call call) {
  const std::string* checked = nullptr;
  for (const std::string* folder : host_folders) {
    if (checked != nullptr && *folder == *checked) continue;
    const int error = wait_for_writable_folder(*folder, drive);
    if (error != dos_ok) return dos_fail(error);
    checked = folder;
  }
  for (;;) {
    if (call() == 0) return 0;
    if (!retry_after_host_failure(name, host_path, drive, true)) return -1;
  }
}

bool is_some_current_folder(const dos_path& path) {
  const dos_drive& drive = dos().drives[path.drive];
  if (drive.current.size() < path.names.size()) return false;
  for (size_t i = 0; i < path.names.size(); ++i) {
    if (drive.current[i] != path.names[i]) return false;
  }
  return true;
}

}  // namespace

int dos_remove(const char* path) {
  dos_located located;
  int error = locate_dos_path(path, true, located);
  if (error != dos_ok) return dos_fail(error);
  if (!located.exists || located.path.trailing_separator) return dos_fail(dos_error_file_not_found);
  // Folders, and files with the read-only attribute, are not deleted by DOS.
  if (S_ISDIR(located.status.st_mode) || has_read_only_attribute(located.status)) return dos_fail(dos_error_access_denied);
  std::string host_path = located.host_path();
  return change_folder("unlink", {&located.host_parent}, host_path, located.path.drive, [&] { return dos_calls.unlink(host_path.c_str()); });
}

int dos_rename(const char* from, const char* to) {
  dos_located source, target;
  int error = locate_dos_path(from, true, source);
  if (error != dos_ok) return dos_fail(error);
  if (!source.exists || source.path.names.empty()) return dos_fail(dos_error_file_not_found);
  error = locate_dos_path(to, true, target);
  if (error != dos_ok) return dos_fail(error);
  if (target.path.drive != source.path.drive) return dos_fail(dos_error_not_same_device);
  std::string source_host = source.host_path();
  std::string target_host = target.host_path();
  bool same_entry = target.exists && target_host == source_host;
  if (target.path.names.empty() || (target.exists && !same_entry)) return dos_fail(dos_error_access_denied);
  // The new name is written as DOS shows it, also when only its letter case changes.
  target_host = target.host_parent + "/" + target.path.names.back();
  return change_folder("rename", {&target.host_parent, &source.host_parent}, source_host, source.path.drive,
                       [&] { return dos_calls.rename(source_host.c_str(), target_host.c_str()); });
}

int dos_replace(const char* from, const char* to) {
  dos_located source, target;
  int error = locate_dos_path(from, true, source);
  if (error != dos_ok) return dos_fail(error);
  if (!source.exists || source.path.names.empty() || S_ISDIR(source.status.st_mode)) {
    return dos_fail(dos_error_file_not_found);
  }
  error = locate_dos_parent(to, true, target);
  if (error != dos_ok) return dos_fail(error);
  if (target.path.drive != source.path.drive) return dos_fail(dos_error_not_same_device);
  if (target.path.names.empty() || target.path.trailing_separator) return dos_fail(dos_error_access_denied);
  const std::string source_host = source.host_path();
  const std::string target_host = target.host_parent + "/" + target.path.names.back();
  // Everything DOS sees under the name goes: each must be a file DOS would delete.
  std::vector<std::string> twins;
  for (const dos_entry& entry : dos_entries_named(target.host_parent, target.root, target.path.names.back())) {
    const std::string host_path = target.host_parent + "/" + entry.host_name;
    if (host_path == source_host) continue;
    if (S_ISDIR(entry.status.st_mode) || has_read_only_attribute(entry.status)) return dos_fail(dos_error_access_denied);
    if (host_path != target_host) twins.push_back(host_path);
  }
  const int drive = target.path.drive;
  if (change_folder("rename", {&target.host_parent, &source.host_parent}, source_host, drive,
                    [&] { return dos_calls.rename(source_host.c_str(), target_host.c_str()); }) != 0) {
    return -1;
  }
  // The new file is in place and DOS sees it first (its name is the upper-case
  // one); a twin that cannot be deleted stays behind it, logged. On a host that
  // ignores letter case a twin's name can be the new file's own.
  struct stat placed;
  if (twins.empty() || dos_calls.lstat(target_host.c_str(), &placed) != 0) return 0;
  for (const std::string& twin : twins) {
    struct stat status;
    if (dos_calls.lstat(twin.c_str(), &status) != 0 || (status.st_dev == placed.st_dev && status.st_ino == placed.st_ino)) continue;
    change_folder("unlink", {&target.host_parent}, twin, drive, [&] { return dos_calls.unlink(twin.c_str()); });
  }
  return 0;
}

int dos_mkdir(const char* path) {
  dos_located located;
  int error = locate_dos_path(path, true, located);
  if (error != dos_ok) return dos_fail(error);
  if (located.exists) return dos_fail(dos_error_access_denied);
  std::string host_path = located.host_path();
  return change_folder("mkdir", {&located.host_parent}, host_path, located.path.drive, [&] { return dos_calls.mkdir(host_path.c_str(), 0777); });
}

int dos_rmdir(const char* path) {
  dos_located located;
  int error = locate_dos_path(path, true, located);
  if (error != dos_ok) return dos_fail(error);
  if (!located.exists || !S_ISDIR(located.status.st_mode)) return dos_fail(dos_error_path_not_found);
  if (located.path.names.empty()) return dos_fail(dos_error_access_denied);
  if (is_some_current_folder(located.path)) return dos_fail(dos_error_current_directory);
  std::string host_path = located.host_path();
  return change_folder("rmdir", {&located.host_parent}, host_path, located.path.drive, [&] { return dos_calls.rmdir(host_path.c_str()); });
}
