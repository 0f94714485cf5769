// Message file fixtures: a temporary folder mapped as drive C, files put in and
// read back as bytes, and runs that end in a fatal stop turned into its message.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "support/fatal.h"
#include "support/recovery.h"
#include "tests/common/temp_dir.h"

namespace msgfile_testing {

// The message of the fatal stop that action ends with, or "" when it returns.
template <typename Action>
std::string stop_message_of(Action action) {
  recovery_point_scope recovery;
  try {
    action();
  } catch (const recovery_return& stop) {
    EXPECT_EQ(stop.status, fatal_exit_status);
    return last_fatal_message();
  }
  return "";
}

class drive_c_folder {
 public:
  drive_c_folder() {
    setenv("DOS_DRIVE_C", folder_.path().c_str(), 1);
    dos_reload_settings();
  }
  drive_c_folder(const drive_c_folder&) = delete;
  drive_c_folder& operator=(const drive_c_folder&) = delete;

  void put(const std::string& name, const std::string& bytes) { testing_support::write_file(folder_ / name, bytes); }
  std::string get(const std::string& name) const { return testing_support::read_file(folder_ / name); }
  bool has(const std::string& name) const { return std::filesystem::exists(folder_ / name); }
  void remove(const std::string& name) { std::filesystem::remove(folder_ / name); }
  std::filesystem::path host_path(const std::string& name) const { return folder_ / name; }

 private:
  testing_support::temp_dir folder_;
};

// How a run of the mergemsg tool ended.
struct tool_run {
  int exit_status;      // -1 when it did not exit by itself
  std::string output;   // standard output and standard error, as they came
  std::string printed;  // standard output alone
  std::string errors;   // standard error alone
};

// Runs mergemsg with arguments in a child process; file_size_limit (bytes, 0
// none) is the limit `ulimit -f` would set; standard_output, when given, is
// the file its standard output goes to in place of printed.
inline tool_run run_mergemsg(const std::vector<std::string>& arguments, rlim_t file_size_limit = 0,
                             const char* standard_output = nullptr) {
  int output_pipe[2], error_pipe[2];
  if (pipe(output_pipe) != 0) return {-1, "no pipe", "", ""};
  if (pipe(error_pipe) != 0) return {-1, "no pipe", "", ""};
  const pid_t child = fork();
  if (child == 0) {
    dup2(output_pipe[1], STDOUT_FILENO);
    dup2(error_pipe[1], STDERR_FILENO);
    close(output_pipe[0]);
    close(error_pipe[0]);
    if (standard_output != nullptr) {
      const int file = open(standard_output, O_WRONLY);
      if (file < 0) _exit(126);
      dup2(file, STDOUT_FILENO);
    }
    if (file_size_limit != 0) {
      const rlimit limit{file_size_limit, file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv{const_cast<char*>("mergemsg")};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(MERGEMSG_PROGRAM, argv.data());
    _exit(127);
  }
  close(output_pipe[1]);
  close(error_pipe[1]);
  tool_run run{-1, "", "", ""};
  pollfd ends[2] = {{output_pipe[0], POLLIN, 0}, {error_pipe[0], POLLIN, 0}};
  std::string* const streams[2] = {&run.printed, &run.errors};
  for (int open_ends = 2; open_ends > 0 && poll(ends, 2, -1) > 0;) {
    for (int i = 0; i < 2; ++i) {
      if (ends[i].fd < 0 || ends[i].revents == 0) continue;
      char chunk[4096];
      const ssize_t got = read(ends[i].fd, chunk, sizeof chunk);
      if (got > 0) {
        streams[i]->append(chunk, static_cast<size_t>(got));
        run.output.append(chunk, static_cast<size_t>(got));
      } else {
        close(ends[i].fd);
        ends[i].fd = -1;
        --open_ends;
      }
    }
  }
  int status = 0;
  if (waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
  return run;
}

}  // namespace msgfile_testing
