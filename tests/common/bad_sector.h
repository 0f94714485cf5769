// A disk with a bad sector where the second block of a message file begins:
// host reads there fail as an I/O error does, and the reads before it stop
// short of it. With lines of 64 bytes the sector begins where an option does,
// so that what comes before it reads as a whole file would.
#pragma once

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/dos/host_calls.h"

namespace testing_support {

constexpr off_t bad_sector_offset = 131072;

inline ssize_t pread_before_bad_sector(int fd, void* buffer, size_t count, off_t offset) {
  if (offset >= bad_sector_offset) {
    errno = EIO;
    return -1;
  }
  return dos_real_calls.pread(fd, buffer, std::min(count, static_cast<size_t>(bad_sector_offset - offset)), offset);
}

// Options T10000, T10001, ... as many as lines of 64 bytes fill two blocks,
// each with the text that text_of gives for its name.
template <typename text_of_option>
std::string options_over_the_bad_sector(text_of_option text_of) {
  std::string file;
  for (int option = 0; option < 2 * bad_sector_offset / 64; ++option) {
    const std::string name = "T" + std::to_string(10000 + option);
    file += name + " {" + text_of(name) + "}\r\n";
  }
  return file;
}

// The same with texts that fill each line to 64 bytes: the file reaches past
// the bad sector.
inline std::string lines_over_the_bad_sector() {
  return options_over_the_bad_sector([](const std::string& name) { return std::string(64 - name.size() - 5, 'x'); });
}

}  // namespace testing_support
