#include "tools/pkunzip/report.h"

#include <cstdio>

#include "platform/dos/dos.h"

pkunzip_status report(pkunzip_status status, const std::string& message) {
  std::fprintf(stderr, "pkunzip: %s\n", message.c_str());
  return status;
}

std::string dos_error_text(int code) {
  switch (code) {
    case dos_error_disk_full: return "the disk is full";
    case dos_error_access_denied: return "access denied";
    case dos_error_write_protect: return "the disk is write-protected";
    case dos_error_file_exists: return "the file exists";
    default: return "DOS error " + std::to_string(code);
  }
}
