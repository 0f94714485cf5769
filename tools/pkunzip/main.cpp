// pkunzip.exe -# -o ARCHIVE MEMBER: extracts one member of an archive into the
// current DOS folder. "-o" replaces an existing file; "-#" (no progress display)
// is accepted, as the program never shows one. pkunzip.exe -l ARCHIVE lists the
// members. The exit statuses are listed in pkunzip_status.h; 0 is success, and
// an extraction prints nothing then.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>

#include "command_line/command_line.h"
#include "command_line/dos_path_hint.h"
#include "platform/dos/dos.h"
#include "tools/pkunzip/extract_member.h"
#include "tools/pkunzip/list_members.h"

namespace {

// Keys main compares with given_option::key; the table below ties each to its letter, so a new
// option needs an entry in both and a line in options_help.
enum option_key { quiet_option, list_option, overwrite_option };
constexpr program_option options[] = {
    {quiet_option, nullptr, '#', nullptr},
    {list_option, nullptr, 'l', nullptr},
    {overwrite_option, nullptr, 'o', nullptr},
};

// Passed both to read_command_line and to main's own wrong_use calls, so every command-line error
// main finds is told under the same name and usage. The exit-status table repeats the values of
// pkunzip_status.h as plain text, so a status changed there has to be changed here by hand.
constexpr program_description pkunzip_program = {
    .name = "pkunzip",
    .usage = "[-#] [-o] ARCHIVE MEMBER\n  or:  pkunzip -l ARCHIVE",
    .summary =
        "pkunzip.exe, the PKUNZIP that the installer runs: writes MEMBER of the archive\n"
        "ARCHIVE into the current DOS folder under its name, with its date and time.\n"
        "ARCHIVE is a DOS path (C:\\DISKS\\QELVO1.ZIP): C: is the current folder unless\n"
        "DOS_DRIVE_C names another, and each other drive letter is the folder its\n"
        "DOS_DRIVE_<letter> setting names. MEMBER is a plain DOS file name. The member\n"
        "is written whole under a work name first, then takes its name in one step.\n"
        "With -l it lists the members of ARCHIVE instead, and writes no file.\n",
    .options_help =
        "  -#                    show no progress (it never shows any)\n"
        "  -l                    list the members of ARCHIVE (below); not with -o or MEMBER\n"
        "  -o                    replace a file of the member's name, in any letter case\n",
    .epilogue =
        "The listing, in the archive's order, one member a line:\n"
        "    Length  Date       Time   Name\n"
        "----------  ---------- -----  ----\n"
        "     40000  2025-01-01 12:00  QELVO.DOC\n"
        "        45  2025-01-01 12:00  QELVO.MSG\n"
        "----------                    ----\n"
        "     40045                    2 members\n"
        "Length is the member's unpacked size in bytes (the column widens for a longer\n"
        "number), Date and Time those its entry holds, as they are, and Name its name as\n"
        "stored, whatever it holds: a control byte is shown as \\xHH, and a backslash\n"
        "before a backslash, an x or a control byte is doubled.\n"
        "\n"
        "Exit status (the installer reads them):\n"
        "  0  done; nothing is printed but the listing\n"
        "  1  a wrong command line (1, not the usual 2: the status the installer knows)\n"
        "  2  the archive is missing, a folder or no ZIP archive, or its central\n"
        "     directory is damaged\n"
        "  3  no such member\n"
        "  4  the member's name is no plain DOS file name\n"
        "  5  the file cannot be created or replaced\n"
        "  6  the member's data is damaged or cannot be unpacked (encrypted, a method\n"
        "     other than stored or deflated), or its local header names another file\n"
        "  7  the file cannot be written whole (a full disk, the file-size limit, memory),\n"
        "     or the listing cannot be written\n"
        "With -l only 0, 1, 2 and 7 occur.\n",
    .options = options,
    .wrong_use_status = pkunzip_bad_command_line,
};

// True when DOS finds a file or folder under the path.
bool names_something(const char* dos_path) {
  std::string host_path;
  std::error_code not_there;
  // Order matters: host_path is only worth testing once dos_host_path has filled it. The
  // error_code form of exists returns false instead of throwing, so a path that cannot be queried
  // counts as not there.
  return dos_host_path(dos_path, host_path) && std::filesystem::exists(host_path, not_there);
}

}  // namespace

// Settles the command line first and touches the archive last. Each check returns its own exit
// status, so whatever follows a check may rely on it.
int main(int argc, char** argv) {
  command_line given;
  const int status = read_command_line(pkunzip_program, argc, argv, given);
  // Any other outcome already carries the exit status to end with, so it is passed on unchanged.
  if (status != command_line_accepted) return status;
  bool overwrite = false;
  bool listing = false;
  // The flags are only ever switched on, so repeated options and their order make no difference.
  // quiet_option is accepted and sets nothing.
  for (const given_option& option : given.options) {
    overwrite = overwrite || option.key == overwrite_option;
    listing = listing || option.key == list_option;
  }
  const size_t operand_count = given.operands.size();
  // Tested before the operand count, so "-l -o A.ZIP B.TXT" is told about the clash of options and
  // not about its two operands.
  if (listing && overwrite) return wrong_use(pkunzip_program, "-l writes no file, so -o has no place beside it");
  if (listing && operand_count != 1) return wrong_use(pkunzip_program, "-l needs ARCHIVE alone; %zu given", operand_count);
  // Past this check operands[0] exists in both modes, and operands[1] exists whenever listing is
  // false.
  if (!listing && operand_count != 2)
    return wrong_use(pkunzip_program, "ARCHIVE and MEMBER are needed; %zu given", operand_count);
  const char* archive = given.operands[0];
  // The look of the path alone is not enough to refuse it: one that resemble a host path but does
  // name something under DOS goes on as usual. Only when both tests hold is the hint printed.
  if (looks_like_host_path(archive) && !names_something(archive)) {
    std::fprintf(stderr, "pkunzip: %s: no such archive\n  %s.\n", archive, dos_path_hint(archive).c_str());
    return pkunzip_bad_archive;
  }
  // A file size limit then fails the write, which is told as a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    // operands[1] is read only on the extracting side, where the count of two has been checked;
    // with -l there is no such element.
    return listing ? list_members(archive) : extract_member(archive, given.operands[1], overwrite);
  } catch (const std::bad_alloc&) {
    // A work file is gone with the unwinding; the file it would replace is as it was.
    std::fprintf(stderr, "pkunzip: %s: %s: out of memory\n", listing ? archive : given.operands[1],
                 listing ? "cannot be listed" : "cannot be written whole");
    // Running out of memory shares status 7 with a full disk, in both modes, so the exception does
    // not end the program with a status outside the listed ones.
    return pkunzip_write_failed;
  }
}
