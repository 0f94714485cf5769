// pkunzip.exe -# -o ARCHIVE MEMBER: extracts one member of an archive into the
// current DOS folder. "-o" replaces an existing file; "-#" (no progress display)
// is accepted, as the program never shows one. The exit statuses are listed in
// extract_member.h; 0 is success, and nothing is printed then.
#include <cstdio>
#include <cstring>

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
  return extract_member(argv[first_operand], argv[first_operand + 1], overwrite);
}
