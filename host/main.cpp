// BBS, the host stand-in: started in its host folder, it loads the modules of
// the folder's .MDF files and runs commands from its console, or from its
// arguments (one command line each) for scripts.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "command_line/command_line.h"
#include "host/console.h"
#include "host/host_state.h"
#include "host/session.h"

namespace {

constexpr int exit_cannot_start = 2;

enum option_key { folder_option, channels_option };
constexpr program_option options[] = {
    {folder_option, "folder", 0, "DIR"},
    {channels_option, "channels", 0, "N"},
};

constexpr int max_channel_count = 1000;

// The options come first: every argument from the first other one on is a
// command line, whatever it begins with ("--" ends the options too).
constexpr program_description bbs_program = {
    .name = "BBS",
    .usage = "[--folder DIR] [--channels N] [COMMAND-LINE ...]",
    .summary =
        "The host stand-in: started in its host folder, it loads the modules of the\n"
        "folder's .MDF files and keeps the accounts in ACCOUNTS.DB there. Without\n"
        "command lines, BBS reads commands from its console until quit. With them,\n"
        "it runs each argument as one command line and ends, for example\n"
        "  BBS \"logon 0 SYSOP\" \"enter 0 IV=YES KG=GOLD\" \"account SYSOP\"\n"
        "The command help lists the commands.\n",
    .options_help =
        "      --folder DIR      the host folder (default: the current folder)\n"
        "      --channels N      the number of channels, 1 to 1000 (default: 4)\n",
    .epilogue =
        "Settings: HOST_CLOCK=\"YYYY-MM-DD HH:MM:SS\" stops the clock, HOST_TRACE=1\n"
        "writes every account operation to standard error as it returns.\n"
        "\n"
        "Exit status, as a shell's is the status of its last command:\n"
        "  0  the last command line ran (or none was given)\n"
        "  1  the last command line failed\n"
        "  2  a wrong option or argument, or the host cannot start\n",
    .options = options,
};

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
  command_line given;
  const int status = read_command_line(bbs_program, argc, argv, given);
  if (status != command_line_accepted) return status;
  std::string folder = ".";  // the host makes it absolute when it enters it
  int channels = default_channel_count;
  for (const given_option& option : given.options) {
    if (option.key == folder_option) folder = option.value;
    if (option.key != channels_option) continue;
    channels = channel_count(option.value);
    if (channels == 0) {
      return wrong_use(bbs_program, "--channels takes a number of 1 to %d, not %s", max_channel_count,
                       shown_value(option.value));
    }
  }
  std::string reason;
  if (!host_start(folder, stderr, static_cast<int16_t>(channels), reason)) {
    std::fprintf(stderr, "BBS cannot start: %s\n", reason.c_str());
    return exit_cannot_start;
  }
  const int last_status = given.operands.empty() ? run_console() : run_command_arguments(given.operands);
  host_stop();
  return last_status;
}
