// screen_print: the formatted output of the screen library. Conversions d, u,
// x, X, c and s on 16-bit words, with "-", width and precision counted in 8
// bits; every character, padding included, goes through the character output.
#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "platform/pc/pc.h"
#include "textui/screen.h"
#include "textui/screen_output.h"

namespace {

// The longest converted number: "-32768".
constexpr int number_text_capacity = 8;

struct conversion {
  bool left_justify;   // "-"
  bool zero_pad;       // the first width digit was 0
  bool precision_given;
  uint8_t width;       // both wrap modulo 256
  uint8_t precision;
};

int unsigned_text(unsigned value, unsigned base, char* out) {
  char reversed[number_text_capacity];
  int length = 0;
  do {
    reversed[length++] = "0123456789ABCDEF"[value % base];
    value /= base;
  } while (value != 0);
  for (int i = 0; i < length; ++i) out[i] = reversed[length - 1 - i];
  return length;
}

void output_text(const char* text, int length) {
  for (int i = 0; i < length; ++i) output_character(static_cast<uint8_t>(text[i]));
}

void output_repeated(char character, int count) {
  for (int i = 0; i < count; ++i) output_character(static_cast<uint8_t>(character));
}

// Width and precision on the converted text, then out through the character output.
void output_converted(const conversion& layout, const char* text, int length) {
  const bool unchanged = layout.precision_given ? layout.precision == 0 : layout.width == 0;
  if (unchanged) {
    output_text(text, length);
    return;
  }
  if (layout.precision > 0 && length > layout.precision) length = layout.precision;
  const int padding = layout.width > length ? layout.width - length : 0;
  if (layout.left_justify) {
    output_text(text, length);
    output_repeated(' ', padding);
  } else {
    output_repeated(layout.zero_pad ? '0' : ' ', padding);  // zeros go before the sign too
    output_text(text, length);
  }
}

// Converts one argument for the letter; false when the letter is no conversion.
bool output_conversion(char letter, const conversion& layout, print_arguments& arguments) {
  char number[number_text_capacity];
  int length = 0;
  switch (letter) {
    case 'd': {
      const int value = static_cast<int16_t>(arguments.next_number(arguments.context));
      if (value < 0) number[length++] = '-';
      length += unsigned_text(static_cast<unsigned>(value < 0 ? -value : value), 10, number + length);
      break;
    }
    case 'u':
      length = unsigned_text(static_cast<uint16_t>(arguments.next_number(arguments.context)), 10, number);
      break;
    case 'x':
    case 'X':
      length = unsigned_text(static_cast<uint16_t>(arguments.next_number(arguments.context)), 16, number);
      break;
    case 'c':
      number[0] = static_cast<char>(arguments.next_number(arguments.context) & 0xFF);
      length = number[0] == '\0' ? 0 : 1;
      break;
    case 's': {
      const char* text = arguments.next_text(arguments.context);
      if (text == nullptr) text = "(null)";
      // A precision stops the reading too: the text need not be terminated within it.
      const size_t longest = (layout.precision_given && layout.precision > 0) ? layout.precision : SIZE_MAX;
      output_converted(layout, text, static_cast<int>(strnlen(text, longest)));
      return true;
    }
    default:
      return false;
  }
  output_converted(layout, number, length);
  return true;
}

// Walks one conversion that starts after the "%" at format; returns where the
// walk goes on.
const char* walk_conversion(const char* percent, print_arguments& arguments) {
  conversion layout{};
  const char* at = percent + 1;
  if (*at == '-') {
    layout.left_justify = true;
    ++at;
  }
  bool width_started = false;
  for (;; ++at) {
    const char c = *at;
    if (c == '\0' || c == '-') {
      // Cut short or a misplaced "-": the "%" is text, and so is what follows it.
      output_character('%');
      return percent + 1;
    }
    if (c >= '0' && c <= '9') {
      if (layout.precision_given) {
        layout.precision = static_cast<uint8_t>(layout.precision * 10 + (c - '0'));
      } else {
        if (!width_started && c == '0') layout.zero_pad = true;
        width_started = true;
        layout.width = static_cast<uint8_t>(layout.width * 10 + (c - '0'));
      }
      continue;
    }
    if (c == '.') {
      layout.precision_given = true;
      continue;
    }
    if (!output_conversion(c, layout, arguments)) {
      write_plain_cell(static_cast<uint8_t>(c));  // shown as it is, control codes too
    }
    return at + 1;
  }
}

int next_number_from_list(void* context) { return va_arg(*static_cast<va_list*>(context), int); }

const char* next_text_from_list(void* context) { return va_arg(*static_cast<va_list*>(context), const char*); }

int print_from_list(const char* format, va_list* list) {
  print_arguments arguments{next_number_from_list, next_text_from_list, list};
  return screen_print_with(format, arguments);
}

}  // namespace

int screen_print_with(const char* format, print_arguments& arguments) {
  screen_memory();
  uint8_t row = 0, column = 0;
  pc_cursor_position(&row, &column);
  // A cursor outside the window starts at the nearest cell inside it.
  const active_region bounds = window_bounds();
  screen.row = std::clamp<int>(row, bounds.top, bounds.bottom);
  screen.column = std::clamp<int>(column, bounds.left, bounds.right);
  const char* at = format;
  while (*at != '\0') {
    if (*at == '%') {
      at = walk_conversion(at, arguments);
    } else {
      output_character(static_cast<uint8_t>(*at++));
    }
  }
  pc_set_cursor_position(static_cast<uint8_t>(screen.row), static_cast<uint8_t>(screen.column));
  return 1;
}

int screen_print(const char* format, ...) {
  va_list list;
  va_start(list, format);
  const int result = print_from_list(format, &list);
  va_end(list);
  return result;
}

int screen_print_at(int16_t column, int16_t row, const char* format, ...) {
  screen_goto(static_cast<int16_t>(column + screen_origin_column()), static_cast<int16_t>(row + screen_origin_row()));
  va_list list;
  va_start(list, format);
  const int result = print_from_list(format, &list);
  va_end(list);
  return result;
}
