// Formatted text in four rotating buffers.
#include "support/spr.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "support/fatal.h"

namespace {

struct spr_state {
  char buffers[spr_buffer_count][spr_buffer_size];
  uint16_t last = 0;  // buffer used last; the first call uses buffer 1
};
spr_state state;

}  // namespace

char* spr(const char* format, ...) {
  state.last = static_cast<uint16_t>((state.last + 1) % spr_buffer_count);
  char* buffer = state.buffers[state.last];
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  // Bounded formatting: the length is known before anything could overrun.
  int length = std::vsnprintf(buffer, spr_buffer_size, format, arguments);
  va_end(arguments);
  if (length < 0 || length >= spr_buffer_size) {
    std::string whole(length < 0 ? 1 : static_cast<size_t>(length) + 1, '\0');
    if (length >= 0) std::vsnprintf(whole.data(), whole.size(), format, again);
    va_end(again);
    fatal_message("SPR OVERSIZE: \"%s\"", whole.c_str());
  }
  va_end(again);
  return buffer;
}
