#include "tools/pkunzip/report.h"

#include <cstdio>

// Returning status lets a caller report and return in one statement.
pkunzip_status report(pkunzip_status status, const std::string& message) {
  std::fprintf(stderr, "pkunzip: %s\n", message.c_str());
  return status;
}
