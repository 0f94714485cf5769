// mergemsg [--resume] [--report] OLD NEW OUTPUT [LANGUAGE]: merges a release's
// message file into an installed one exactly as the installer does, so a merge
// can be seen first, and with --report says what it does to each text.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "command_line/command_line.h"
#include "command_line/dos_path_hint.h"
#include "msgfile/merge.h"
#include "platform/dos/dos.h"
#include "support/fatal.h"
#include "support/recovery.h"
#include "tools/mergemsg/file_checks.h"
#include "tools/mergemsg/merge_notes.h"

namespace {

constexpr int usage_exit_status = 2;  // also a LANGUAGE, OUTPUT or OLD refused
constexpr int report_lost_exit_status = 1;  // OUTPUT is complete, the report is not
// The installer's language names, as NUVARO.CFG holds them: the merge looks at
// no more, so a longer LANGUAGE would be cut to another name.
constexpr size_t language_name_capacity = 15;

enum option_key { resume_option, report_option };
constexpr program_option options[] = {
    {resume_option, "resume", 0, nullptr},
    {report_option, "report", 0, nullptr},
};

constexpr program_description mergemsg_program = {
    .name = "mergemsg",
    .usage = "[--resume] [--report] OLD NEW OUTPUT [LANGUAGE]",
    .summary =
        "Merges the release's message file NEW with the installed message file OLD\n"
        "into OUTPUT, option by option and language by language, as the installer\n"
        "does. The paths are DOS paths (C:\\DIR\\FILE.MSG): C: is the current folder\n"
        "unless DOS_DRIVE_C names another, and each other drive letter is the folder\n"
        "its DOS_DRIVE_<letter> setting names.\n"
        "\n"
        "  LANGUAGE given (UPDATE ALL): that language's texts come from NEW wherever\n"
        "                               NEW has them. A LANGUAGE that NEW does not have\n"
        "                               is named on standard error with NEW's languages,\n"
        "                               and the merge is then an UPDATE NEW.\n"
        "  no LANGUAGE (UPDATE NEW):    every text of OLD is kept; NEW adds only the\n"
        "                               options and texts that OLD lacks.\n"
        "\n"
        "OLD and NEW are only read. OUTPUT must be another file than OLD and NEW.\n"
        "A missing OLD stops mergemsg, unless --resume is given.\n",
    .options_help =
        "      --resume          take OUTPUT as the old copy when OLD is missing: it is\n"
        "                        renamed to OLD first, as the installer does when an\n"
        "                        interrupted update left only OUTPUT\n"
        "      --report          say what the merge does to each text (below)\n",
    .epilogue =
        "--report writes one line for each option and language where OLD and NEW\n"
        "differ in what OUTPUT holds, tab-separated, in the order of OUTPUT:\n"
        "  kept      OPTION LANGUAGE  OLD's text stays; NEW has another\n"
        "  replaced  OPTION LANGUAGE  NEW's text took the place of OLD's other one\n"
        "  added     OPTION LANGUAGE  a text that OLD lacked\n"
        "  dropped   OPTION           an option of OLD that OUTPUT does not hold\n"
        "  carried   OPTION           an option of OLD kept whole after END_UPD\n"
        "and ends with the count of each on standard error.\n"
        "\n"
        "Exit status:\n"
        "  0   OUTPUT is complete\n"
        "  1   OUTPUT is complete, but the report could not be written to standard output\n"
        "  2   a wrong option or argument, or an OLD that cannot be read; nothing is written\n"
        "  49  out of memory\n"
        "  70  the merge stopped, or NEW or OUTPUT cannot be used; the message is on\n"
        "      standard error, and OUTPUT is incomplete or untouched\n",
    .options = options,
};

struct arguments {
  bool resume = false;
  bool report = false;
  const char* old_path = nullptr;
  const char* new_path = nullptr;
  const char* output_path = nullptr;
  const char* language = nullptr;  // null for UPDATE NEW
};

// The exit status when the command line is not one mergemsg takes (told), or
// command_line_accepted with taken filled in.
int read_arguments(int argc, char** argv, arguments* taken) {
  command_line given;
  const int status = read_command_line(mergemsg_program, argc, argv, given);
  if (status != command_line_accepted) return status;
  for (const given_option& option : given.options) {
    if (option.key == resume_option) taken->resume = true;
    if (option.key == report_option) taken->report = true;
  }
  const size_t operands = given.operands.size();
  if (operands < 3) return wrong_use(mergemsg_program, "OLD, NEW and OUTPUT are needed; %zu given", operands);
  if (operands > 4) return wrong_use(mergemsg_program, "%s is one argument too many", given.operands[4]);
  taken->old_path = given.operands[0];
  taken->new_path = given.operands[1];
  taken->output_path = given.operands[2];
  if (operands == 4) taken->language = given.operands[3];
  return command_line_accepted;
}

// A name that finds nothing and reads as a Linux path: mergemsg then says how
// it reads DOS paths.
bool names_a_host_path(const file_check& check, const char* dos_path) {
  return check.names_nothing() && looks_like_host_path(dos_path);
}

void tell_dos_path_hint(const char* dos_path) { std::fprintf(stderr, "  %s.\n", dos_path_hint(dos_path).c_str()); }

// "mergemsg: ROLE PATH can't be WHAT: REASON; nothing is written.", and the
// hint for a Linux path. True when the file cannot be used.
bool told_unusable(const char* role, const char* path, const file_check& check, const char* what) {
  if (check.reason.empty()) return false;
  std::fprintf(stderr, "mergemsg: %s %s can't be %s: %s; nothing is written.\n", role, path, what, check.reason.c_str());
  if (names_a_host_path(check, path)) tell_dos_path_hint(path);
  return true;
}

// What keeps the merge from starting, said before anything is written or moved;
// the exit status then, or 0 when the merge may start.
int refusal_before_merge(const arguments& given) {
  if (given.language != nullptr && std::strlen(given.language) > language_name_capacity) {
    std::fprintf(stderr, "mergemsg: LANGUAGE %s is longer than the %zu characters of the installer's language names\n",
                 given.language, language_name_capacity);
    return usage_exit_status;
  }
  if (names_the_same_file(given.output_path, given.old_path) || names_the_same_file(given.output_path, given.new_path)) {
    std::fprintf(stderr, "mergemsg: OUTPUT %s is the same file as OLD or NEW\n", given.output_path);
    return usage_exit_status;
  }
  const file_check old_file = check_input(given.old_path);
  if (!old_file.reason.empty() && !given.resume) {
    std::fprintf(stderr, "mergemsg: OLD %s can't be read: %s; nothing is written or moved.\n", given.old_path,
                 old_file.reason.c_str());
    if (names_a_host_path(old_file, given.old_path)) {
      tell_dos_path_hint(given.old_path);
    } else if (old_file.dos_error == dos_error_file_not_found) {
      std::fprintf(stderr,
                   "  Check the name. To resume an interrupted update that left only OUTPUT, give --resume:\n"
                   "  %s is then renamed to %s and taken as the old copy, as the installer does.\n",
                   given.output_path, given.old_path);
    }
    return usage_exit_status;
  }
  if (told_unusable("NEW", given.new_path, check_input(given.new_path), "read") ||
      told_unusable("OUTPUT", given.output_path, check_output(given.output_path), "written")) {
    return fatal_exit_status;
  }
  return 0;
}

// The report's last bytes reach standard output; 0, or the exit status when
// some of it could not be written.
int finish_report(const merge_report& report) {
  const bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  const int error = errno;
  std::fprintf(stderr, "%s\n", report.summary().c_str());
  if (written) return 0;
  std::fprintf(stderr, "mergemsg: the report could not be written to standard output: %s; OUTPUT is complete\n",
               std::strerror(error));
  return report_lost_exit_status;
}

int merge(const arguments& given) {
  // A file size limit then fails the write, which the merge reports as a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  // A reader of the report that goes away (| head) must not end the merge halfway.
  if (given.report) std::signal(SIGPIPE, SIG_IGN);
  merge_report report(stdout);
  merge_notes notes(given.new_path, given.language, given.report ? &report : nullptr);
  recovery_point_scope recovery;
  try {
    merge_text_blocks(given.old_path, given.new_path, given.output_path, given.language, &notes);
  } catch (const recovery_return& stop) {
    std::fprintf(stderr, "mergemsg: the merge stopped; OUTPUT %s is incomplete, OLD and NEW are as they were\n",
                 given.output_path);
    return stop.status;
  }
  return given.report ? finish_report(report) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  name_program_in_stops(mergemsg_program.name);
  arguments given;
  const int status = read_arguments(argc, argv, &given);
  if (status != command_line_accepted) return status;
  try {
    const int refusal = refusal_before_merge(given);
    return refusal != 0 ? refusal : merge(given);
  } catch (const std::bad_alloc&) {
    std::fputs("mergemsg: out of memory\n", stderr);
    return out_of_memory_exit_status;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "mergemsg: %s\n", error.what());
    return fatal_exit_status;
  }
}
