// BBS, the host stand-in: started in its host folder, it loads the modules of
// the folder's .MDF files and runs commands from its console, or from its
// arguments (one command line each) for scripts.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/console.h"
#include "host/host_state.h"
#include "host/session.h"

namespace {

constexpr int exit_cannot_start = 2;

void usage() {
  std::fputs(
      "usage: BBS [--folder DIR] [--channels N] [COMMAND-LINE ...]\n"
      "Without command lines, BBS reads commands from its console until quit.\n"
      "With them, it runs each argument as one command line and ends: for example\n"
      "  BBS \"logon 0 SYSOP\" \"enter 0 IV=YES KG=GOLD\" \"account SYSOP\"\n"
      "Settings: HOST_CLOCK=\"YYYY-MM-DD HH:MM:SS\" stops the clock, HOST_TRACE=1\n"
      "writes every account operation to standard error as it returns.\n",
      stderr);
}

constexpr int max_channel_count = 1000;

// The number that --channels gives, or 0 when it is no number of 1 to max_channel_count.
int channel_count(const char* text) {
  char* end = nullptr;
  errno = 0;
  const long count = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || count < 1 || count > max_channel_count) return 0;
  return static_cast<int>(count);
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = ".";  // the host makes it absolute when it enters it
  int channels = default_channel_count;
  int first_command = 1;
  for (; first_command < argc; ++first_command) {
    const char* argument = argv[first_command];
    if (std::strcmp(argument, "--folder") == 0 && first_command + 1 < argc) {
      folder = argv[++first_command];
    } else if (std::strcmp(argument, "--channels") == 0 && first_command + 1 < argc) {
      channels = channel_count(argv[++first_command]);
    } else if (std::strcmp(argument, "--help") == 0) {
      usage();
      return 0;
    } else {
      break;
    }
  }
  if (channels < 1 || channels > max_channel_count) {
    std::fprintf(stderr, "BBS: --channels takes a number of 1 to %d\n", max_channel_count);
    usage();
    return exit_cannot_start;
  }
  std::string reason;
  if (!host_start(folder, stderr, static_cast<int16_t>(channels), reason)) {
    std::fprintf(stderr, "BBS cannot start: %s\n", reason.c_str());
    return exit_cannot_start;
  }
  const int status = first_command == argc ? run_console() : run_command_arguments(argv + first_command, argv + argc);
  host_stop();
  return status;
}
