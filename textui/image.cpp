// Stored screen images painted with the opening animation and the drop shadow,
// and the selection list with its highlighted bar, page keys and type-ahead.
#include "textui/image.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/pc.h"
#include "support/text.h"
#include "textui/keyboard.h"
#include "textui/screen.h"

uint8_t pick_list_highlight = 0x70;
uint8_t pick_list_normal = 0x1F;

namespace {

constexpr int animation_step_ms = 10;
constexpr uint8_t shadow_mask = 0x07;   // foreground colour kept, on black, no bright or blink
constexpr int line_capacity = pc_screen_columns + 1;  // one list line, cut to the box
constexpr int match_capacity = 128;     // typed-ahead characters kept

uint8_t* screen_cell(int row, int column) { return screen_memory() + (row * pc_screen_columns + column) * 2; }

bool on_screen(int row, int column) {
  return row >= 0 && row < pc_screen_rows && column >= 0 && column < pc_screen_columns;
}

// Copies count cells of image row image_row from image_column on to the screen;
// cells that would fall off the screen are left out.
void copy_run(const uint8_t* image, int image_row, int image_column, int count, int row, int column) {
  for (int i = 0; i < count; ++i) {
    if (!on_screen(row, column + i)) continue;
    const uint8_t* from = image + (image_row * pc_screen_columns + image_column + i) * 2;
    std::memcpy(screen_cell(row, column + i), from, 2);
  }
}

void dim(int row, int column) {
  if (on_screen(row, column)) screen_cell(row, column)[1] &= shadow_mask;
}

void paint_shadow(int column, int row, int last_column, int last_row) {
  if (last_row <= pc_screen_rows - 2) {
    for (int x = column + 2; x <= last_column; ++x) dim(last_row + 1, x);
  }
  if (last_column <= pc_screen_columns - 2) {
    for (int y = row + 1; y <= last_row + 1; ++y) {
      dim(y, last_column + 1);
      if (last_column <= pc_screen_columns - 3) dim(y, last_column + 2);
    }
  }
}

struct pick_list_run {
  int16_t count;
  const char* const* lines;
  int left, top, width, height;
  int first, selected;
  int indent;
  int pos;                             // type-ahead position in the lines
  char match[match_capacity];          // B: the pos - indent characters typed, as the line has them
  uint8_t saved_row[pc_screen_columns * 2];  // the row under the box
  bool row_saved;
};

void draw_list(const pick_list_run& list) {
  char line[line_capacity];
  for (int j = 0; j < list.height; ++j) {
    const int i = list.first + j;
    screen_set_color(i == list.selected ? pick_list_highlight : pick_list_normal);
    screen_goto(static_cast<int16_t>(list.left), static_cast<int16_t>(list.top + j));
    bounded_copy(line, i < list.count ? list.lines[i] : "", static_cast<int16_t>(list.width + 1));
    pad_with_spaces(line, static_cast<int16_t>(list.width + 1));
    screen_print("%s", line);
  }
  if (!list.row_saved) return;
  if (list.first + list.height < list.count && list.width >= 6) {
    screen_set_color(list.saved_row[1]);
    screen_goto(static_cast<int16_t>(list.left + (list.width - 6) / 2), static_cast<int16_t>(list.top + list.height));
    screen_print("(more)");
  } else {
    std::memcpy(screen_cell(list.top + list.height, list.left), list.saved_row, static_cast<std::size_t>(list.width) * 2);
  }
}

bool line_qualifies(const pick_list_run& list, int i, int key) {
  const char* line = list.lines[i];
  if (static_cast<int>(std::strlen(line)) <= list.pos) return false;  // the line's end matches nothing
  if (static_cast<unsigned char>(upper_ascii(line[list.pos])) != key) return false;
  return list.pos <= list.indent || starts_with_nocase(list.match, line + list.indent);
}

int find_typed_line(const pick_list_run& list, int key) {
  for (int i = 0; i < list.count; ++i) {
    if (line_qualifies(list, i, key)) return i;
  }
  return -1;
}

void reset_typed_text(pick_list_run& list) {
  list.match[0] = '\0';
  list.pos = list.indent;
}

// The typed characters are what the lines begin with after the indent: B takes
// the chosen line's character at pos, the one the key matched.
void type_ahead(pick_list_run& list, uint16_t key) {
  const int wanted = static_cast<unsigned char>(upper_ascii(static_cast<char>(key & 0xFF)));
  int found = find_typed_line(list, wanted);
  if (found < 0 && list.pos > list.indent) {
    reset_typed_text(list);
    found = find_typed_line(list, wanted);
  }
  const int typed = list.pos - list.indent;
  if (found < 0 || typed + 1 >= match_capacity) return;
  list.match[typed] = list.lines[found][list.pos];
  list.match[typed + 1] = '\0';
  list.pos += 1;
  list.selected = found;
  if (found < list.first || found >= list.first + list.height) {
    list.first = std::max(0, std::min(found - list.height / 2, list.count - list.height));
  }
  draw_list(list);
}

// One key; true when it ends the list (with result set).
bool list_key(pick_list_run& list, uint16_t key, bool esc_allowed, int16_t* result) {
  switch (key) {
    case key_enter:
      *result = static_cast<int16_t>(list.selected);
      return true;
    case key_esc:
      if (esc_allowed) *result = pick_list_escaped;
      return esc_allowed;
    case key_up:
      if (list.selected > 0) {
        if (list.selected == list.first) list.first -= 1;
        list.selected -= 1;
        draw_list(list);
      }
      return false;
    case key_down:
      if (list.selected + 1 < list.count) {
        if (list.selected == list.first + list.height - 1) list.first += 1;
        list.selected += 1;
        draw_list(list);
      }
      return false;
    case key_page_up:
      list.selected -= list.height;
      list.first -= list.height;
      if (list.selected < 0) {
        list.selected = 0;
        list.first = 0;
      } else if (list.first < 0) {
        list.first = 0;
      }
      draw_list(list);
      return false;
    case key_page_down:
      list.selected = std::min(list.selected + list.height, list.count - 1);
      list.first += list.height;
      if (list.first + list.height >= list.count) list.first = std::max(list.count - list.height, 0);
      draw_list(list);
      return false;
    default:
      type_ahead(list, key);
      return false;
  }
}

}  // namespace

void show_image_at(const uint8_t* image, int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t column,
                   int16_t row) {
  screen_set_origin(column, row);
  const int width = right - left + 1;
  const int height = bottom - top + 1;
  if (width < 1 || height < 1) return;
  const int half_width = (width + 1) / 2, half_height = (height + 1) / 2;
  const int centre_column = column + width / 2, centre_row = row + height / 2;
  const int odd_width = width % 2, odd_height = height % 2;
  // The four corners of the image pushed together around the centre, growing
  // two columns and one row a step until every cell is in its place.
  int a = 0, b = 0;
  while (a < half_width || b < half_height) {
    a = std::min(a + 2, half_width);
    b = std::min(b + 1, half_height);
    for (int s = 0; s < b; ++s) {
      const int upper_row = centre_row - b + odd_height + s, lower_row = centre_row + s;
      copy_run(image, top + s, left, a, upper_row, centre_column - a + odd_width);
      copy_run(image, top + s, right - a + 1, a, upper_row, centre_column);
      copy_run(image, bottom - b + 1 + s, left, a, lower_row, centre_column - a + odd_width);
      copy_run(image, bottom - b + 1 + s, right - a + 1, a, lower_row, centre_column);
    }
    pc_delay_ms(animation_step_ms);
  }
  paint_shadow(column, row, column + width - 1, row + height - 1);
}

void show_image(const uint8_t* image, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  show_image_at(image, left, top, right, bottom, left, top);
}

int16_t pick_list(int16_t count, const char* const* lines, int16_t left, int16_t top, int16_t right, int16_t bottom,
                  bool esc_allowed) {
  pick_list_run list{};
  list.count = count;
  list.lines = lines;
  list.left = left + screen_origin_column();
  list.top = top + screen_origin_row();
  list.width = std::clamp(right - left + 1, 1, static_cast<int>(pc_screen_columns));
  list.height = std::max(bottom - top + 1, 1);
  list.indent = count > 0 ? static_cast<int>(skip_blanks(lines[0]) - lines[0]) : 0;
  reset_typed_text(list);
  list.row_saved = on_screen(list.top + list.height, list.left) && list.left + list.width <= pc_screen_columns;
  if (list.row_saved) {
    std::memcpy(list.saved_row, screen_cell(list.top + list.height, list.left), static_cast<std::size_t>(list.width) * 2);
  }
  draw_list(list);
  cursor_shape(cursor_hidden);
  int16_t result = 0;
  while (!list_key(list, read_key(), esc_allowed, &result)) {
  }
  cursor_shape_restore();
  return result;
}
