// The table of host calls that can fail, starting as the real ones.
#include "platform/dos/host_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace {

int open_file(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }

}  // namespace

const dos_host_calls dos_real_calls = {
    open_file, pread, pwrite, rename, mkdir, rmdir, unlink, statvfs, posix_spawn,
};

dos_host_calls dos_calls = dos_real_calls;
