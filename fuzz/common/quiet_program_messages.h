// The fuzz targets run code that reports on standard error as the programs do
// (a merge's stop, say), so thousands of such lines would bury libFuzzer's
// status lines. libFuzzer's -close_fd_mask=2 closes the target's standard
// error and keeps a copy of its own for its lines and the sanitizers' reports.
#pragma once

#include <vector>

// Called from LLVMFuzzerInitialize, before libFuzzer reads its flags: puts
// -close_fd_mask=2 first, so that one given on the command line (=0 shows the
// messages) still wins.
inline void fuzz_keep_program_messages_off_the_terminal(int* argc, char*** argv) {
  static char flag[] = "-close_fd_mask=2";
  static std::vector<char*> arguments;
  arguments.assign(*argv, *argv + *argc);
  arguments.insert(arguments.begin() + 1, flag);
  arguments.push_back(nullptr);
  *argc += 1;
  *argv = arguments.data();
}
