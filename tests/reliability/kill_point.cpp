// The kill point of the reliability test, linked only into its own builds of the
// installer and of pkunzip.exe. It numbers every host call that changes a disk
// (a create or truncate, a write, a rename, a delete, a folder made or removed)
// across the installer and the pkunzip.exe runs it starts, and kills the whole
// run before the call of a chosen number, as a machine switched off then would.
//
//   QELVO_KILL_COUNTER  file holding the number of the calls made so far (shared
//                       by the installer and its children, which run one at a time)
//   QELVO_KILL_AT       the number of the call that is not made; 0 kills nothing
//   QELVO_KILL_TRACE    file to which each numbered call is appended, one a line
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "platform/dos/host_calls.h"

namespace {

struct kill_point_state {
  const char* counter_path = nullptr;  // null: the hook is off
  long kill_at = 0;                    // 0: count only
  const char* trace_path = nullptr;    // null: no trace
  std::map<int, std::string> open_names;  // descriptor -> file name, for the trace of writes
};

kill_point_state kill_point;

long read_count() {
  char text[32] = "";
  const int fd = ::open(kill_point.counter_path, O_RDONLY);
  if (fd >= 0) {
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    text[length > 0 ? length : 0] = '\0';
    ::close(fd);
  }
  return std::atol(text);
}

void write_count(long count) {
  const int fd = ::open(kill_point.counter_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  const std::string text = std::to_string(count);
  if (::write(fd, text.data(), text.size()) < 0) {
    // The count then stays behind; the sweep sees a run that is not killed.
  }
  ::close(fd);
}

// The program's own file name: pkunzip.exe gets an empty argument zero.
std::string program_name() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).filename().string();
}

void append_trace(long number, const std::string& call) {
  if (kill_point.trace_path == nullptr) return;
  const int fd = ::open(kill_point.trace_path, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  const std::string line = std::to_string(number) + " " + program_name() + " " + call + "\n";
  if (::write(fd, line.data(), line.size()) < 0) {
    // A trace line lost only shortens the report.
  }
  ::close(fd);
}

std::string file_name(const char* path) { return std::filesystem::path(path).filename().string(); }

// Called before each call that changes a disk: the run dies at the chosen one.
void before_change(const std::string& call) {
  const long number = read_count() + 1;
  if (number == kill_point.kill_at) kill(0, SIGKILL);  // the installer and a running pkunzip.exe alike
  write_count(number);
  append_trace(number, call);
}

int counted_open(const char* path, int flags, mode_t mode) {
  const bool changes = (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
  if (changes) before_change(std::string("open ") + file_name(path) + ((flags & O_TRUNC) != 0 ? " truncated" : ""));
  const int fd = dos_real_calls.open(path, flags, mode);
  if (fd >= 0) kill_point.open_names[fd] = file_name(path);
  return fd;
}

ssize_t counted_pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  before_change("write " + kill_point.open_names[fd] + " " + std::to_string(count) + " bytes at " +
                std::to_string(offset));
  return dos_real_calls.pwrite(fd, buffer, count, offset);
}

int counted_rename(const char* from, const char* to) {
  before_change(std::string("rename ") + file_name(from) + " " + file_name(to));
  return dos_real_calls.rename(from, to);
}

int counted_mkdir(const char* path, mode_t mode) {
  before_change(std::string("mkdir ") + file_name(path));
  return dos_real_calls.mkdir(path, mode);
}

int counted_rmdir(const char* path) {
  before_change(std::string("rmdir ") + file_name(path));
  return dos_real_calls.rmdir(path);
}

int counted_unlink(const char* path) {
  before_change(std::string("delete ") + file_name(path));
  return dos_real_calls.unlink(path);
}

// Before main: the DOS stand-in's table starts as the real calls (it is set up
// statically), and the counted ones take their place.
bool install_kill_point() {
  kill_point.counter_path = std::getenv("QELVO_KILL_COUNTER");
  if (kill_point.counter_path == nullptr) return false;
  const char* kill_at = std::getenv("QELVO_KILL_AT");
  kill_point.kill_at = kill_at != nullptr ? std::atol(kill_at) : 0;
  kill_point.trace_path = std::getenv("QELVO_KILL_TRACE");
  // The first program of a run leads a process group of its own, so that the
  // kill takes its children and nothing else.
  if (std::getenv("QELVO_KILL_GROUP") == nullptr) {
    setpgid(0, 0);
    setenv("QELVO_KILL_GROUP", "1", 1);
  }
  dos_calls.open = counted_open;
  dos_calls.pwrite = counted_pwrite;
  dos_calls.rename = counted_rename;
  dos_calls.mkdir = counted_mkdir;
  dos_calls.rmdir = counted_rmdir;
  dos_calls.unlink = counted_unlink;
  return true;
}

// Initialised after kill_point, which is defined above it in this file.
const bool kill_point_installed = install_kill_point();

}  // namespace
