// The table of the DOS stand-in's host calls, starting as the real ones.
#include "platform/dos/host_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// open takes its mode only with O_CREAT; the table's entry always passes one.
int open_file(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }

}  // namespace

const dos_host_calls dos_real_calls = {
    .open = open_file,
    .pread = pread,
    .pwrite = pwrite,
    .close = close,
    .fsync = fsync,
    .fstat = fstat,
    .ftruncate = ftruncate,
    .futimens = futimens,
    .stat = stat,
    .lstat = lstat,
    .realpath = realpath,
    .opendir = opendir,
    .readdir = readdir,
    .closedir = closedir,
    .rename = rename,
    .mkdir = mkdir,
    .rmdir = rmdir,
    .unlink = unlink,
    .statvfs = statvfs,
    .spawn = posix_spawn,
    .waitpid = waitpid,
};

dos_host_calls dos_calls = dos_real_calls;
