// printf-style formatting into a string (formatted_text.h).
#include "host/formatted_text.h"

#include <cstdio>

// Formats twice: the first pass only measures, on a copy because it uses the arguments up. The
// extra byte holds vsnprintf's NUL and is cut off again.
void append_formatted(std::string& out, const char* format, va_list arguments) {
  va_list copy;
  va_copy(copy, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return;
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(length) + 1);
  std::vsnprintf(out.data() + start, static_cast<size_t>(length) + 1, format, arguments);
  out.resize(start + static_cast<size_t>(length));
}
