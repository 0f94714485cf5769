// The host system calls of the DOS stand-in, in one table that tests replace to
// produce disk full, read-only folders, I/O errors, a failed start or a folder
// that cannot be listed. The layer makes no host call outside it.
#pragma once

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <time.h>

struct dos_host_calls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*pread)(int fd, void* buffer, size_t count, off_t offset);
  ssize_t (*pwrite)(int fd, const void* buffer, size_t count, off_t offset);
  int (*close)(int fd);
  int (*fsync)(int fd);
  int (*fstat)(int fd, struct stat* result);
  int (*ftruncate)(int fd, off_t length);
  int (*futimens)(int fd, const struct timespec times[2]);
  int (*stat)(const char* path, struct stat* result);
  int (*lstat)(const char* path, struct stat* result);
  char* (*realpath)(const char* path, char* resolved);
  DIR* (*opendir)(const char* path);
  dirent* (*readdir)(DIR* folder);
  int (*closedir)(DIR* folder);
  int (*rename)(const char* from, const char* to);
  int (*mkdir)(const char* path, mode_t mode);
  int (*rmdir)(const char* path);
  int (*unlink)(const char* path);
  int (*statvfs)(const char* path, struct statvfs* result);
  int (*spawn)(pid_t* child, const char* path, const posix_spawn_file_actions_t* actions,
               const posix_spawnattr_t* attributes, char* const argv[], char* const environment[]);
  pid_t (*waitpid)(pid_t child, int* status, int options);
};

// The table in force; starts as the real calls.
extern dos_host_calls dos_calls;
// The real calls, for putting the table back.
extern const dos_host_calls dos_real_calls;
