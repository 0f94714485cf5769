// Runs one of the project's programs in a folder, as a shell would, and keeps
// its exit status and what it wrote.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/common/temp_dir.h"

namespace host_testing {

struct program_run {
  int status = -1;
  std::string out, err;
};

// The shell quoting of one argument.
inline std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

inline program_run run_program(const std::filesystem::path& folder, const std::string& command_line) {
  const std::filesystem::path out = folder / ".run-out", err = folder / ".run-err";
  const std::string line = "cd " + quoted(folder.string()) + " && " + command_line + " >" + quoted(out.string()) +
                           " 2>" + quoted(err.string());
  const int raw = std::system(line.c_str());
  program_run run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = testing_support::read_file(out);
  run.err = testing_support::read_file(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

}  // namespace host_testing
