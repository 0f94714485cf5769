// Lines as the console shows them (visible_text.h).
#include "host/visible_text.h"

#include <cstdarg>

#include "host/formatted_text.h"

void show_line(std::FILE* out, const char* format, ...) {
  std::string text;
  va_list arguments;
  va_start(arguments, format);
  append_formatted(text, format, arguments);
  va_end(arguments);
  std::fputs((visible_text(text) + "\n").c_str(), out);
}
