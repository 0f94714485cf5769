// Texts as the console shows them (visible_text.h).
#include "host/visible_text.h"

#include <cstdarg>

#include "host/formatted_text.h"

namespace {

bool is_control_byte(unsigned char code) { return code < 0x20 || code == 0x7F; }

// Text already in the visible form keeps its backslashes and its line ends.
enum class source { raw, visible_lines };

bool shown_as_is(unsigned char code, source from) { return !is_control_byte(code) || (from == source::visible_lines && code == '\n'); }

bool needs_doubling(std::string_view text, size_t at, source from) {
  if (text[at] != '\\' || at + 1 == text.size()) return false;
  const unsigned char next = static_cast<unsigned char>(text[at + 1]);
  if (!shown_as_is(next, from)) return true;
  return from == source::raw && (next == '\\' || next == 'x');
}

std::string escaped(std::string_view text, source from) {
  static constexpr char hex_digits[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    const unsigned char code = static_cast<unsigned char>(text[at]);
    if (!shown_as_is(code, from)) {
      shown += {'\\', 'x', hex_digits[code >> 4], hex_digits[code & 0x0F]};
      continue;
    }
    if (needs_doubling(text, at, from)) shown += '\\';
    shown += static_cast<char>(code);
  }
  return shown;
}

}  // namespace

std::string visible_text(std::string_view text) { return escaped(text, source::raw); }

std::string visible_log_text(std::string_view text) { return escaped(text, source::visible_lines); }

void show_line(std::FILE* out, const char* format, ...) {
  std::string text;
  va_list arguments;
  va_start(arguments, format);
  append_formatted(text, format, arguments);
  va_end(arguments);
  std::fputs((visible_text(text) + "\n").c_str(), out);
}
