// The hint for a Linux path given where a DOS path is read.
#include "command_line/dos_path_hint.h"

#include <cstring>

bool looks_like_host_path(const char* text) {
  return text[0] == '/' || text[0] == '~' || std::strncmp(text, "./", 2) == 0 || std::strncmp(text, "../", 3) == 0;
}

std::string dos_path_hint(const char* path) {
  std::string hint = std::string(path) +
                     " is read as a DOS path: C: is the current folder unless DOS_DRIVE_C names another, "
                     "and other drive letters are the folders DOS_DRIVE_<letter> names";
  // The example maps the path's folder to D:; "~" is the shell's, not a folder.
  const char* last_slash = std::strrchr(path, '/');
  if (path[0] == '~' || last_slash == nullptr || last_slash[1] == '\0') return hint;
  const std::string folder = last_slash == path ? std::string("/") : std::string(path, last_slash);
  return hint + " (with DOS_DRIVE_D=" + folder + " it is D:\\" + (last_slash + 1) + ")";
}
