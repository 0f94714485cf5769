// The host system calls of the DOS stand-in that can fail, in one table that tests
// replace to produce disk full, read-only folders, I/O errors or a failed start.
#pragma once

#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

struct dos_host_calls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*pread)(int fd, void* buffer, size_t count, off_t offset);
  ssize_t (*pwrite)(int fd, const void* buffer, size_t count, off_t offset);
  int (*rename)(const char* from, const char* to);
  int (*mkdir)(const char* path, mode_t mode);
  int (*rmdir)(const char* path);
  int (*unlink)(const char* path);
  int (*statvfs)(const char* path, struct statvfs* result);
  int (*spawn)(pid_t* child, const char* path, const posix_spawn_file_actions_t* actions,
               const posix_spawnattr_t* attributes, char* const argv[], char* const environment[]);
};

// The table in force; starts as the real calls.
extern dos_host_calls dos_calls;
// The real calls, for putting the table back.
extern const dos_host_calls dos_real_calls;
