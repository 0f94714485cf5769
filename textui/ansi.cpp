// The escape parser: a subset of the ANSI X3.64 sequences (attributes, cursor
// movement and positioning, save and restore, erasing, the scrolling region,
// index and reverse index), carried out in the current window.
#include "textui/ansi.h"

#include <algorithm>

#include "platform/ascii/ascii.h"
#include "textui/screen_output.h"

namespace {

// SGR: each parameter v sets attribute = (attribute AND mask) OR value.
struct attribute_change {
  uint8_t mask, value;
};
constexpr int attribute_table_size = 50;  // values 50-255 change nothing

// ANSI colour order to PC colour bits (red and blue swapped).
constexpr uint8_t pc_color_of_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

attribute_change attribute_change_for(uint8_t value) {
  switch (value) {
    case 0: return {0x00, 0x07};
    case 1: return {0xFF, 0x08};
    case 2: return {0xF7, 0x00};
    case 4: return {0xF8, 0x01};  // underline shows as blue on a colour adapter
    case 5: case 6: return {0xFF, 0x80};
    case 7: return {0xF8, 0x70};
    case 8: return {0x00, 0x00};
    default: break;
  }
  if (value >= 30 && value <= 37) return {0xF8, pc_color_of_ansi[value - 30]};
  if (value >= 40 && value <= 47) return {0x8F, static_cast<uint8_t>(pc_color_of_ansi[value - 40] << 4)};
  return {0xFF, 0x00};
}

// Parameters held: n counts them but storage stops at the table's end, so a
// sequence with more keeps the first twenty and drops the rest.
int stored_parameters(const screen_state& state) {
  return std::min<int>(state.parameter_count, ansi_parameter_capacity);
}

void next_parameter(screen_state& state) {
  if (state.parameter_count < ansi_parameter_capacity) ++state.parameter_count;
}

void set_digit(screen_state& state, int digit, bool append) {
  if (state.parameter_count >= ansi_parameter_capacity) return;
  uint8_t& parameter = state.parameters[state.parameter_count];
  parameter = static_cast<uint8_t>(append ? parameter * 10 + digit : digit);
}

// The movement step: the new place brought into the active region, with the
// scroll of index and reverse index at its edges.
void move_cursor(int row, int column, bool index_mark) {
  const active_region region = output_region();
  if (row < region.top) {
    row = region.top;
    if (index_mark && screen.state.window_scrolls) scroll_region_down(region);
    if (index_mark) column = region.left;
  } else if (row > region.bottom) {
    row = region.bottom;
    if (index_mark) {
      screen.row = row;
      new_line();
      column = screen.column;
    }
  }
  screen.row = row;
  screen.column = std::clamp(column, region.left, region.right);
}

void apply_attributes(screen_state& state) {
  const int count = std::max(stored_parameters(state), 1);  // ESC [ m applies p[0], which is 1
  for (int i = 0; i < count; ++i) {
    if (state.parameters[i] >= attribute_table_size) continue;
    const attribute_change change = attribute_change_for(state.parameters[i]);
    state.attribute = static_cast<uint8_t>((state.attribute & change.mask) | change.value);
  }
}

void show_unknown_sequence(uint8_t final) {
  write_plain_cell(0x1B);
  write_plain_cell('[');
  write_plain_cell(final);
}

void clear_to_region_end() {
  const active_region region = output_region();
  fill_blanks(screen.row, screen.column, region.right);
  for (int row = screen.row + 1; row <= region.bottom; ++row) fill_blanks(row, region.left, region.right);
}

void set_scrolling_region(screen_state& state) {
  const uint8_t first = state.parameters[0], last = state.parameters[1];
  if (first == 0 || last == 0) return;
  const active_region window = window_bounds();
  const int top = window.top + first - 1;
  const int bottom = window.top + last - 1;
  if (bottom > window.bottom || bottom < top) return;
  state.region_top = static_cast<uint8_t>(top);
  state.region_bottom = static_cast<uint8_t>(bottom);
}

void carry_out_final(screen_state& state, uint8_t final, bool index_mark) {
  state.parser = ansi_state::idle;
  state.final_character = static_cast<char>(final);
  const int p0 = state.parameters[0], p1 = state.parameters[1];
  const active_region window = window_bounds();
  switch (final == 'r' ? 'r' : upper_ascii(static_cast<char>(final))) {
    case 'M': apply_attributes(state); break;
    case 'A': move_cursor(screen.row - p0, screen.column, index_mark); break;
    case 'B': move_cursor(screen.row + p0, screen.column, index_mark); break;
    case 'C': move_cursor(screen.row, screen.column + p0, index_mark); break;
    case 'D': move_cursor(screen.row, screen.column - p0, index_mark); break;
    case 'H':
    case 'F': move_cursor(window.top + p0 - 1, window.left + p1 - 1, index_mark); break;
    case 'S':
      state.saved_row = static_cast<uint8_t>(screen.row);
      state.saved_column = static_cast<uint8_t>(screen.column);
      break;
    case 'U': move_cursor(state.saved_row, state.saved_column, index_mark); break;
    case 'J':
      if (state.parameter_count == 0 || p0 == 0) {
        clear_to_region_end();
      } else if (p0 == 2) {
        form_feed();
      } else {
        show_unknown_sequence(final);
      }
      break;
    case 'K': fill_blanks(screen.row, screen.column, window.right); break;
    case 'r': set_scrolling_region(state); break;
    default: show_unknown_sequence(final); break;
  }
}

}  // namespace

void ansi_begin(screen_state& state) {
  state.parser = ansi_state::escape;
  state.parameter_count = 0;
  state.parameters[0] = 1;
  state.parameters[1] = 1;
}

void ansi_take(screen_state& state, uint8_t character) {
  const bool digit = character >= '0' && character <= '9';
  switch (state.parser) {
    case ansi_state::idle:
      break;
    case ansi_state::escape:
      if (character == '[') {
        state.parser = ansi_state::bracket;
      } else if (character == 'D' || character == 'M') {
        state.parameters[0] = 1;
        carry_out_final(state, character == 'D' ? 'B' : 'A', true);
      } else {
        state.parser = ansi_state::idle;
        write_plain_cell(0x1B);
        output_character(character);
      }
      break;
    case ansi_state::bracket:
      if (character == ';') {
        next_parameter(state);
      } else if (digit) {
        set_digit(state, character - '0', false);
        state.parser = ansi_state::number;
      } else {
        carry_out_final(state, character, false);
      }
      break;
    case ansi_state::number:
      if (digit) {
        set_digit(state, character - '0', true);
      } else if (character == ';') {
        next_parameter(state);
        state.parser = ansi_state::bracket;
      } else {
        next_parameter(state);
        carry_out_final(state, character, false);
      }
      break;
  }
}
