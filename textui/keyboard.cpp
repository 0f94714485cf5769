// Keyboard and field input: read_key, the one-line field editor, the choice
// field and the file-name validator.
#include "textui/keyboard.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/pc.h"
#include "support/text.h"
#include "textui/screen.h"

namespace {

constexpr int saved_text_capacity = 81;  // the text as it was, for ESC
constexpr uint8_t editing_color = 0x0F;
constexpr uint8_t editing_mono = 0x70;

struct field {
  int16_t column, row;
  int16_t size;                  // buffer bytes: size - 1 characters are edited
  char* text;
  field_validator validator;
  int flags;
  int pos;                       // cursor index, 0 ... size - 1
  bool insert_mode;
};

bool has_flag(const field& f, int flag) { return (f.flags & flag) != 0; }

int text_length(const field& f) { return static_cast<int>(std::strlen(f.text)); }

void draw_field(const field& f, uint8_t attribute) {
  char shown[field_size_capacity];
  bounded_copy(shown, f.text, f.size);
  pad_with_spaces(shown, f.size);
  screen_goto(f.column, f.row);
  screen_set_color(attribute);
  screen_print("%s", shown);
  if (has_flag(f, field_no_cursor)) {
    cursor_shape(cursor_hidden);
  } else {
    const int offset = f.pos == f.size - 1 ? f.size - 2 : f.pos;  // on the last character, not past it
    screen_goto(static_cast<int16_t>(f.column + offset), f.row);
  }
}

void delete_at_cursor(field& f) {
  const int length = text_length(f);
  if (f.pos >= length) return;
  std::memmove(f.text + f.pos, f.text + f.pos + 1, static_cast<std::size_t>(length - f.pos - 1));
  f.text[length - 1] = ' ';
}

// A typed key: through the validator (the origin kept around it, as a
// validator may paint), then stored in insert or overwrite mode.
void type_key(field& f, uint16_t key, bool insert_mode) {
  const int16_t origin_column = screen_origin_column(), origin_row = screen_origin_row();
  const int accepted = f.validator != nullptr ? f.validator(key, f.text) : 0;
  screen_set_origin(origin_column, origin_row);
  if (accepted == 0) return;
  pad_with_spaces(f.text, f.size);  // a validator may have shortened the text
  char stored = static_cast<char>(key & 0xFF);
  if (has_flag(f, field_upper)) stored = upper_ascii(stored);
  if (insert_mode) {
    const int used = trimmed_length(f.text);
    // Typed blanks may have taken the cursor to the last place, past the field's characters.
    if (used >= f.size - 1 || f.pos >= f.size - 1) return;
    if (used > f.pos) std::memmove(f.text + f.pos + 1, f.text + f.pos, static_cast<std::size_t>(used - f.pos));
    f.text[f.pos] = stored;
    f.pos += 1;
  } else if (f.pos < f.size - 1) {
    f.text[f.pos] = stored;
    f.pos += 1;
  }
}

// One editing key; the keys that end the field are handled by the caller.
void edit_key(field& f, uint16_t key) {
  const bool cursor_keys = !has_flag(f, field_no_cursor);
  switch (key) {
    case key_home: f.pos = 0; break;
    case key_end: f.pos = trimmed_length(f.text); break;
    case key_left:
      if (cursor_keys && f.pos > 0) f.pos -= 1;
      break;
    case key_right:
      if (cursor_keys && f.pos + 1 < text_length(f)) type_key(f, static_cast<uint8_t>(f.text[f.pos]), false);
      break;
    case key_backspace:
      if (cursor_keys && f.pos > 0) {
        f.pos -= 1;
        delete_at_cursor(f);
      }
      break;
    case key_del:
      if (cursor_keys && f.pos < f.size - 1) delete_at_cursor(f);
      break;
    case key_ins:
      if (cursor_keys) {
        f.insert_mode = !f.insert_mode;
        cursor_shape(f.insert_mode ? cursor_half_block : cursor_underline);
      }
      break;
    case key_tab:
    case key_shift_tab:
    case key_up:
    case key_down:
      break;
    default:
      type_key(f, key, f.insert_mode);
      break;
  }
}

uint8_t cell_attribute(int column, int row) {
  if (column < 0 || column >= pc_screen_columns || row < 0 || row >= pc_screen_rows) return 0x07;
  return screen_memory()[(row * pc_screen_columns + column) * 2 + 1];
}

// The options of the running choice field, for its validator.
struct choice_run {
  const char* const* options;
  int16_t width;
};
choice_run choice = {};

int choice_key_filter(int key, char* field_text) {
  const char* const* options = choice.options;
  const char* chosen = nullptr;
  for (int i = 0; options[i] != nullptr && chosen == nullptr; ++i) {
    if ((key & 0xFF) != 0 && upper_ascii(options[i][0]) == upper_ascii(static_cast<char>(key & 0xFF))) chosen = options[i];
  }
  if (chosen == nullptr) {
    // The field holds its text padded with blanks; an option is compared without them.
    char current[field_size_capacity];
    bounded_copy(current, field_text, field_size_capacity);
    trim_trailing(current);
    chosen = options[0];
    for (int i = 0; options[i] != nullptr; ++i) {
      if (same_text_nocase(options[i], current)) {
        chosen = options[i + 1] != nullptr ? options[i + 1] : options[0];
        break;
      }
    }
  }
  bounded_copy(field_text, chosen, static_cast<int16_t>(choice.width + 1));
  return 0;
}

}  // namespace

uint16_t read_key() {
  const uint16_t word = pc_keyboard_read();
  return (word & 0xFF) != 0 ? static_cast<uint16_t>(word & 0xFF) : static_cast<uint16_t>(word & 0xFF00);
}

int edit_field(int16_t column, int16_t row, int16_t size, char* text, field_validator validator, int flags) {
  field f{column, row, std::clamp<int16_t>(size, 1, field_size_capacity), text, validator, flags, 0, false};
  if (has_flag(f, field_relative)) {
    f.column = static_cast<int16_t>(f.column + screen_origin_column());
    f.row = static_cast<int16_t>(f.row + screen_origin_row());
  }
  const uint8_t resting = cell_attribute(f.column, f.row);
  char saved[saved_text_capacity];
  bounded_copy(saved, text, saved_text_capacity);
  pad_with_spaces(text, f.size);
  f.pos = trimmed_length(text);
  const int16_t shape_before = cursor_shape_current();
  cursor_shape(cursor_underline);
  const uint8_t editing = color_display ? editing_color : editing_mono;
  draw_field(f, editing);
  for (;;) {
    const uint16_t key = read_key();
    if (key == key_enter) break;
    if (key == key_esc) {
      bounded_copy(text, saved, f.size);
      draw_field(f, resting);
      cursor_shape(shape_before);
      return 0;
    }
    edit_key(f, key);
    draw_field(f, editing);
  }
  draw_field(f, resting);
  trim_trailing(text);
  cursor_shape(shape_before);
  return 1;
}

int choice_field(int16_t column, int16_t row, char* text, const char* const* options, int flags) {
  int16_t width = 0;
  for (int i = 0; options[i] != nullptr; ++i) width = std::max(width, static_cast<int16_t>(std::strlen(options[i])));
  if (width == 0) return edit_field(column, row, 1, text, nullptr, flags);
  const choice_run outer = choice;  // a choice field inside a validator keeps the outer one's options
  choice = {options, std::min<int16_t>(width, field_size_capacity - 1)};
  const int result = edit_field(column, row, static_cast<int16_t>(choice.width + 1), text, choice_key_filter, flags);
  choice = outer;
  return result;
}

int filename_char_ok(int key, char* field_text) {
  if (key <= 0 || key > 0xFF) return 0;
  const char c = static_cast<char>(key);
  if (c == '.') return std::strchr(field_text, '.') == nullptr ? 1 : 0;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return 1;
  return std::strchr("_$@!#&-^{}()", c) != nullptr ? 1 : 0;
}
