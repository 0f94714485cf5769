// Running a program to its end for a benchmark: its time and its peak resident
// memory. The child is forked, not spawned with a shared address space: the
// kernel would count the memory of the process that calls exec into the
// child's peak, and a forked child holds only the benchmark's few private pages.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

struct run_figures {
  double seconds = 0;
  long peak_kilobytes = 0;
};

// Runs arguments[0] (looked up on PATH when it has no slash) in folder with the
// extra settings ("NAME=VALUE") and standard input and output on /dev/null. A
// program that fails ends the benchmark: its figures would mean nothing.
// The disk first finishes writing out what earlier runs wrote, untimed: run
// back to back, a program's truncations, flushes and syncs would wait on the
// output of the run before it (another contender's), which an operator's
// single run never does.
inline run_figures run_program(const std::string& folder, const std::vector<std::string>& arguments,
                               const std::vector<std::string>& settings = {}) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  sync();
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    for (const std::string& setting : settings) putenv(const_cast<char*>(setting.c_str()));
    if (chdir(folder.c_str()) != 0) _exit(126);
    // On the descriptors, not the streams: closing a stream would write out the
    // benchmark's own buffered output a second time.
    const int null_device = open("/dev/null", O_RDWR);
    if (null_device < 0 || dup2(null_device, STDIN_FILENO) < 0 || dup2(null_device, STDOUT_FILENO) < 0) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s ended with status %d\n", argv[0],
                 WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    std::exit(1);
  }
  return {seconds, usage.ru_maxrss};
}

// Whether a program of that name can be run from PATH, for contenders that are
// there only where the setup installed them.
inline bool program_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}
