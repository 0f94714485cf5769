// A work name of its own for each run: a fixed one would write over a file of
// that name, and a run that fails would leave it behind.
#include "tools/pkunzip/work_file.h"

#include <cstdio>

namespace {

constexpr int work_name_count = 1000;  // PKUNZ000.$$$ to PKUNZ999.$$$

}  // namespace

work_file::~work_file() {
  if (name[0] == '\0' || in_place) return;
  file.reset();
  if (dos_remove(name) != 0) {
    std::fprintf(stderr, "pkunzip: %s: the work file cannot be deleted (DOS error %d)\n", name, dos_last_error());
  }
}

bool create_work_file(work_file& work) {
  char candidate[work_name_size];
  for (int number = 0; number < work_name_count; ++number) {
    std::snprintf(candidate, sizeof candidate, "PKUNZ%03d.$$$", number);
    // "x": a name taken meanwhile fails instead of being written over
    work.file.reset(dos_fopen(candidate, "wbx"));
    if (work.file) {
      std::snprintf(work.name, sizeof work.name, "%s", candidate);
      return true;
    }
    if (dos_last_error() != dos_error_file_exists) return false;
  }
  return false;
}

bool put_work_file_in_place(work_file& work, const char* name) {
  if (dos_replace(work.name, name) != 0) return false;
  work.in_place = true;
  return true;
}
