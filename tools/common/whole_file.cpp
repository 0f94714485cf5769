// Whole files through the system calls themselves: a stream of the C++ library
// throws from its read of a folder, and keeps no errno to tell the reason.
#include "tools/common/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t read_step = 65536;  // bytes asked for by one read

bool fail(std::string& reason) {
  reason = std::strerror(errno);
  return false;
}

// Closes fd; the reason of the first failure is kept when there was one.
bool close_after(int fd, bool done, std::string& reason) {
  const int error = errno;
  const bool closed = close(fd) == 0;
  if (!done) {
    errno = error;
    return fail(reason);
  }
  return closed || fail(reason);
}

}  // namespace

bool read_whole_file(const std::string& path, std::string& bytes, std::string& reason) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(reason);
  bytes.clear();
  for (;;) {
    const size_t had = bytes.size();
    bytes.resize(had + read_step);
    const ssize_t got = read(fd, bytes.data() + had, read_step);
    bytes.resize(had + (got > 0 ? static_cast<size_t>(got) : 0));
    if (got == 0) return close_after(fd, true, reason);
    if (got < 0 && errno != EINTR) return close_after(fd, false, reason);
  }
}

bool write_whole_file(const std::string& path, const std::string& bytes, std::string& reason, mode_t mode) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return fail(reason);
  size_t written = 0;
  bool done = true;
  while (done && written < bytes.size()) {
    const ssize_t step = write(fd, bytes.data() + written, bytes.size() - written);
    if (step < 0 && errno == EINTR) continue;
    if (step == 0) errno = ENOSPC;
    done = step > 0;
    if (done) written += static_cast<size_t>(step);
  }
  if (close_after(fd, done, reason)) return true;
  // A file cut short would pass for the whole one.
  unlink(path.c_str());
  return false;
}
