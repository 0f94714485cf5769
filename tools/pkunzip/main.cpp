// pkunzip.exe -# -o ARCHIVE MEMBER: extracts one member of an archive into the
// current DOS folder. "-o" replaces an existing file; "-#" (no progress display)
// is accepted, as the program never shows one. The exit statuses are listed in
// extract_member.h; 0 is success, and nothing is printed then.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>

#include "command_line/command_line.h"
#include "command_line/dos_path_hint.h"
#include "platform/dos/dos.h"
#include "tools/pkunzip/extract_member.h"

namespace {

enum option_key { quiet_option, overwrite_option };
constexpr program_option options[] = {
    {quiet_option, nullptr, '#', nullptr},
    {overwrite_option, nullptr, 'o', nullptr},
};

constexpr program_description pkunzip_program = {
    .name = "pkunzip",
    .usage = "[-#] [-o] ARCHIVE MEMBER",
    .summary =
        "pkunzip.exe, the PKUNZIP that the installer runs: writes MEMBER of the archive\n"
        "ARCHIVE into the current DOS folder under its name, with its date and time.\n"
        "ARCHIVE is a DOS path (C:\\DISKS\\QELVO1.ZIP): C: is the current folder unless\n"
        "DOS_DRIVE_C names another, and each other drive letter is the folder its\n"
        "DOS_DRIVE_<letter> setting names. MEMBER is a plain DOS file name. The member\n"
        "is written whole under a work name first, then takes its name in one step.\n",
    .options_help =
        "  -#                    show no progress (it never shows any)\n"
        "  -o                    replace a file of the member's name, in any letter case\n",
    .epilogue =
        "Exit status (the installer reads them):\n"
        "  0  done; nothing is printed\n"
        "  1  a wrong command line (1, not the usual 2: the status the installer knows)\n"
        "  2  the archive is missing, a folder or no ZIP archive\n"
        "  3  no such member\n"
        "  4  the member's name is no plain DOS file name\n"
        "  5  the file cannot be created or replaced\n"
        "  6  the member's data is damaged, or its local header names another file\n"
        "  7  the file cannot be written whole (a full disk, the file-size limit, memory)\n",
    .options = options,
    .wrong_use_status = pkunzip_bad_command_line,
};

// True when DOS finds a file or folder under the path.
bool names_something(const char* dos_path) {
  std::string host_path;
  std::error_code not_there;
  return dos_host_path(dos_path, host_path) && std::filesystem::exists(host_path, not_there);
}

}  // namespace

int main(int argc, char** argv) {
  command_line given;
  const int status = read_command_line(pkunzip_program, argc, argv, given);
  if (status != command_line_accepted) return status;
  bool overwrite = false;
  for (const given_option& option : given.options) overwrite = overwrite || option.key == overwrite_option;
  if (given.operands.size() != 2)
    return wrong_use(pkunzip_program, "ARCHIVE and MEMBER are needed; %zu given", given.operands.size());
  const char* archive = given.operands[0];
  const char* member = given.operands[1];
  if (looks_like_host_path(archive) && !names_something(archive)) {
    std::fprintf(stderr, "pkunzip: %s: no such archive\n  %s.\n", archive, dos_path_hint(archive).c_str());
    return pkunzip_bad_archive;
  }
  // A file size limit then fails the write, which is told as a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return extract_member(archive, member, overwrite);
  } catch (const std::bad_alloc&) {
    // The work file is gone with the unwinding; the file it would replace is as it was.
    std::fprintf(stderr, "pkunzip: %s: cannot be written whole: out of memory\n", member);
    return pkunzip_write_failed;
  }
}
