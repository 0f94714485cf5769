// Creating locked temporaries and removing the ones a killed run left.
#include "tools/kalmex/temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/ascii/ascii.h"

namespace {

// A dot-file is invisible to DOS, so a half-written temporary is never mistaken for a compiled file.
constexpr char temporary_prefix[] = ".kalmex-";
constexpr size_t temporary_prefix_length = sizeof temporary_prefix - 1;
constexpr size_t random_part_length = 6;  // mkstemp replaces exactly six X

// True when the descriptor and the name in the folder are still one file.
bool is_same_file(int folder, const char* name, int file) {
  struct stat by_name, by_descriptor;
  return fstatat(folder, name, &by_name, AT_SYMLINK_NOFOLLOW) == 0 && fstat(file, &by_descriptor) == 0 &&
         by_name.st_dev == by_descriptor.st_dev && by_name.st_ino == by_descriptor.st_ino;
}

// Removes one temporary when no running kalmex holds its lock.
void remove_if_left_over(int folder, const char* name) {
  const int file = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return;  // a symbolic link, or not ours to open: left alone
  struct stat status;
  // The lock is released only when its kalmex closes the file or dies. A file
  // system without locks refuses it here as at its creation: nothing is removed.
  const bool left_over = fstat(file, &status) == 0 && S_ISREG(status.st_mode) && flock(file, LOCK_EX | LOCK_NB) == 0 &&
                         is_same_file(folder, name, file);
  if (left_over) {
    if (unlinkat(folder, name, 0) == 0) std::printf("kalmex: removed %s, left by an interrupted run\n", name);
    else std::fprintf(stderr, "kalmex: cannot remove %s, left by an interrupted run: %s\n", name, std::strerror(errno));
  }
  close(file);
}

}  // namespace

bool is_temporary_name(const std::string& name) {
  if (name.size() != temporary_prefix_length + random_part_length || name.compare(0, temporary_prefix_length, temporary_prefix) != 0)
    return false;
  for (size_t at = temporary_prefix_length; at < name.size(); ++at)
    if (!is_ascii_letter_or_digit(name[at])) return false;
  return true;
}

int create_locked_temporary(const std::string& folder, std::string& path) {
  for (;;) {
    path = (std::filesystem::path(folder) / (std::string(temporary_prefix) + "XXXXXX")).string();
    const int file = mkstemp(path.data());
    if (file < 0) return -1;
    // Until the lock is held, another kalmex may take the new file for a leftover
    // and remove it; it is then gone, and another one is made.
    flock(file, LOCK_EX);
    struct stat status;
    if (fstat(file, &status) != 0 || status.st_nlink > 0) return file;
    close(file);
  }
}

void remove_leftover_temporaries(const std::string& folder) {
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return;  // nothing can be compiled there either, and that is reported
  while (const dirent* entry = readdir(listing)) {
    if (is_temporary_name(entry->d_name)) remove_if_left_over(dirfd(listing), entry->d_name);
  }
  closedir(listing);
}
