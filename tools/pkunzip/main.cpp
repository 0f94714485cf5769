// pkunzip.exe -# -o ARCHIVE MEMBER: extracts one member of an archive into the
// current DOS folder. "-o" replaces an existing file; "-#" (no progress display)
// is accepted, as the program never shows one. The exit statuses are listed in
// extract_member.h; 0 is success, and nothing is printed then.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include "tools/pkunzip/extract_member.h"

int main(int argc, char** argv) {
  bool overwrite = false;
  int first_operand = 1;
  for (; first_operand < argc && argv[first_operand][0] == '-'; ++first_operand) {
    const char* option = argv[first_operand];
    if (std::strcmp(option, "-o") == 0) {
      overwrite = true;
    } else if (std::strcmp(option, "-#") != 0) {
      break;
    }
  }
  if (argc - first_operand != 2 || argv[first_operand][0] == '-') {
    std::fprintf(stderr, "usage: pkunzip.exe [-#] [-o] ARCHIVE MEMBER\n");
    return pkunzip_bad_command_line;
  }
  // A file size limit then fails the write, which is told as a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return extract_member(argv[first_operand], argv[first_operand + 1], overwrite);
  } catch (const std::bad_alloc&) {
    // The work file is gone with the unwinding; the file it would replace is as it was.
    std::fprintf(stderr, "pkunzip: %s: cannot be written whole: out of memory\n", argv[first_operand + 1]);
    return pkunzip_write_failed;
  }
}
