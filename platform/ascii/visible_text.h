// Texts as an operator's terminal shows them: a control byte in a name, a
// user ID or a file would move the cursor, clear the screen or end a line
// early. Each is shown as \xHH, the form the module writes into its action
// log, so one convention reads everywhere.
#pragma once

#include <string>
#include <string_view>

namespace visible_text_rules {

inline bool is_control_byte(unsigned char code) { return code < 0x20 || code == 0x7F; }

// Text already in the visible form keeps its backslashes and its line ends.
enum class source { raw, visible_lines };

inline bool shown_as_is(unsigned char code, source from) {
  return !is_control_byte(code) || (from == source::visible_lines && code == '\n');
}

inline bool needs_doubling(std::string_view text, size_t at, source from) {
  if (text[at] != '\\' || at + 1 == text.size()) return false;
  const auto next = static_cast<unsigned char>(text[at + 1]);
  if (!shown_as_is(next, from)) return true;
  return from == source::raw && (next == '\\' || next == 'x');
}

inline std::string escaped(std::string_view text, source from) {
  static constexpr char hex_digits[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    const auto code = static_cast<unsigned char>(text[at]);
    if (!shown_as_is(code, from)) {
      shown += {'\\', 'x', hex_digits[code >> 4], hex_digits[code & 0x0F]};
      continue;
    }
    if (needs_doubling(text, at, from)) shown += '\\';
    shown += static_cast<char>(code);
  }
  return shown;
}

}  // namespace visible_text_rules

// text with each control byte (below 0x20, and DEL) as \xHH and a backslash
// doubled where a reader would take it for the start of an escape: before a
// backslash, an "x" or a control byte.
inline std::string visible_text(std::string_view text) {
  return visible_text_rules::escaped(text, visible_text_rules::source::raw);
}

// Lines that are in the visible form already (the module's action log): only
// the control bytes of a damaged or foreign file are escaped (a backslash
// before one doubled) and the line ends are kept.
inline std::string visible_log_text(std::string_view text) {
  return visible_text_rules::escaped(text, visible_text_rules::source::visible_lines);
}
