// mergemsg OLD NEW OUTPUT [LANGUAGE]: merges a release's message file into an
// installed one exactly as the installer does, so a merge can be seen first.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "msgfile/merge.h"
#include "platform/dos/dos.h"
#include "support/recovery.h"

namespace {

constexpr int usage_exit_status = 2;

const char usage_text[] =
    "Usage: mergemsg OLD NEW OUTPUT [LANGUAGE]\n"
    "\n"
    "Merges the release's message file NEW with the installed message file OLD\n"
    "into OUTPUT, option by option and language by language, as the installer\n"
    "does. The paths are DOS paths (C:\\DIR\\FILE.MSG, drives as the DOS_DRIVE_<letter>\n"
    "settings map them; C: is the current directory).\n"
    "\n"
    "  LANGUAGE given (UPDATE ALL): that language's texts come from NEW wherever\n"
    "                               NEW has them.\n"
    "  no LANGUAGE (UPDATE NEW):    every text of OLD is kept; NEW adds only the\n"
    "                               options and texts that OLD lacks.\n"
    "\n"
    "OLD and NEW are only read. When OLD does not exist, OUTPUT is renamed to OLD\n"
    "first and serves as the old copy. OUTPUT must be another file than OLD and NEW.\n"
    "\n"
    "Exit status: 0 when OUTPUT is complete; 70 when the merge stopped (its message\n"
    "is on standard error, OUTPUT is incomplete); 49 out of memory; 2 wrong arguments.\n";

// Writing OUTPUT over OLD or NEW would truncate a file while it is being read.
bool names_the_same_file(const char* dos_path_a, const char* dos_path_b) {
  std::string host_a, host_b;
  if (!dos_host_path(dos_path_a, host_a) || !dos_host_path(dos_path_b, host_b)) return false;
  std::error_code not_there;
  return std::filesystem::equivalent(host_a, host_b, not_there);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(usage_text, stdout);
    return 0;
  }
  if (argc < 4 || argc > 5) {
    std::fputs(usage_text, stderr);
    return usage_exit_status;
  }
  const char* old_path = argv[1];
  const char* new_path = argv[2];
  const char* output_path = argv[3];
  if (names_the_same_file(output_path, old_path) || names_the_same_file(output_path, new_path)) {
    std::fprintf(stderr, "mergemsg: OUTPUT %s is the same file as OLD or NEW\n", output_path);
    return usage_exit_status;
  }
  // A file size limit then fails the write, which the merge reports as a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  recovery_point_scope recovery;
  try {
    merge_text_blocks(old_path, new_path, output_path, argc == 5 ? argv[4] : nullptr);
  } catch (const recovery_return& stop) {
    return stop.status;
  }
  return 0;
}
