// A block copy between open files in pieces of 512 bytes.
#include "support/copy_bytes.h"

namespace {

constexpr int32_t transfer_size = 512;

struct copy_state {
  unsigned char transfer[transfer_size];  // the one transfer buffer
};
copy_state state;

}  // namespace

int32_t copy_file_bytes(dos_file* source, dos_file* destination, int32_t count) {
  int32_t written = 0;
  while (count >= transfer_size) {
    size_t got = dos_fread(state.transfer, 1, transfer_size, source);
    written += static_cast<int32_t>(dos_fwrite(state.transfer, 1, got, destination));
    if (got < static_cast<size_t>(transfer_size)) return written;  // the end of the source
    count -= transfer_size;
  }
  if (count > 0) {
    size_t got = dos_fread(state.transfer, 1, static_cast<size_t>(count), source);
    written += static_cast<int32_t>(dos_fwrite(state.transfer, 1, got, destination));
  }
  return written;
}
