// The update mode choice and the RIP warning.
#include "installer/update_choice.h"

#include <cstdio>
#include <cstring>

#include "installer/state.h"
#include "installer/stored_screens.h"
#include "support/mem.h"
#include "support/text.h"
#include "support/text_scan.h"
#include "textui/image.h"
#include "textui/keyboard.h"
#include "textui/screen.h"

namespace {

// Asks whether an update covers all text blocks of a language or just the new ones, and looks a
// language up in a configuration file. choose_update_mode paints the panel, runs the pick list
// and, for a name ending in "/RIP", puts the warning between a choice other than UPDATE ALL and
// its result. Screens are kept in local snapshots, so the caller gets back the screen it had
// whatever the answer.
constexpr const char* update_all_line = " UPDATE ALL - update all %s text blocks ";
constexpr const char* update_new_line = " UPDATE NEW - update new %s text blocks only ";
constexpr int16_t answer_size = 4;  // "Yes" and the terminator

// The two lines, allocated once for the longest name language_name holds.
void make_menu_lines(const char* name) {
  // The longer format plus 16 covers both lines: 45 + 16 = 61 bytes, where a 15-character name
  // needs 59.
  const size_t size = std::strlen(update_new_line) + language_name_size;
  for (int line = 0; line < 2; ++line) {
    if (installer.menu_lines[line] == nullptr) {
      installer.menu_lines[line] = static_cast<char*>(mem_alloc(static_cast<uint16_t>(size)));
    }
    std::snprintf(installer.menu_lines[line], size, line == 0 ? update_all_line : update_new_line, name);
  }
}

void paint_choice_panel(const char* name) {
  paint_box(installer_box::update_choice);
  screen_set_color(0x3F);
  // paint_box left the origin at the box's corner; the positions below count from the screen's.
  screen_set_origin(0, 0);
  screen_print_at(23, 5, "%s text blocks?", name);
  screen_print_at(9, 8, "%s text blocks with the latest versions", name);
  screen_print_at(54, 12, "%s", name);
  screen_print_at(53, 14, "%s", name);
}

void print_in(uint8_t attribute, int16_t column, int16_t row, const char* text) {
  screen_set_color(attribute);
  screen_print_at(column, row, "%s", text);
}

// The warning with the name filled in; true when the operator answers Yes.
bool rip_warning_confirmed(const char* name) {
  show_image(installer.screens.warning, 0, 0, 79, 24);
  screen_set_origin(0, 0);
  const auto name_length = static_cast<int16_t>(std::strlen(name));
  print_in(0x1E, 33, 4, name);
  // One blank follows the name: nine characters from column 33 end at 41, and this starts at 43.
  print_in(0x1F, static_cast<int16_t>(name_length + 34), 4, "is a RIP language, by");
  print_in(0x1E, 60, 5, name);
  print_in(0x1E, 53, 16, name);
  print_in(0x1F, static_cast<int16_t>(name_length + 54), 16, "text");
  print_in(0x1E, 18, 21, name);
  print_in(0x1F, static_cast<int16_t>(name_length + 19), 21, "text blocks included with this version?");
  char answer[answer_size] = "No ";
  const int accepted =
      edit_field(static_cast<int16_t>(name_length + 59), 21, answer_size, answer, yes_no_key_filter, field_no_cursor);
  // The field starts as "No ", so accepting it unchanged refuses.
  return accepted == 1 && answer[0] != 'N';
}

}  // namespace

bool host_has_language(const char* name) {
  if (text_scan_begin("NUVARO.CFG") == 0) return false;
  for (int16_t state = tfsrdl(); state != text_scan_idle; state = tfsrdl()) {
    // The value has to be a prefix of the name, so "LNG=ANSI" fits the name "ANSI/RIP".
    if (state == text_scan_line_ready && text_scan_key("LNG=") && starts_with_nocase(name, text_scan_value)) {
      // The loop is left before the scan is idle, so it is ended here.
      text_scan_end();
      return true;
    }
  }
  return false;
}

bool choose_update_mode(const char* name) {
  make_menu_lines(name);
  uint8_t before_choice[pc_screen_bytes];
  uint8_t with_panel[pc_screen_bytes];
  std::memcpy(before_choice, screen_memory(), pc_screen_bytes);
  paint_choice_panel(name);
  pick_list_normal = 0x3F;
  for (;;) {
    const int16_t choice = pick_list(2, installer.menu_lines, 11, 19, 66, 20, false);
    if (choice == 0 || !ends_with_nocase(name, "/RIP")) {
      std::memcpy(screen_memory(), before_choice, pc_screen_bytes);
      return choice == 0;
    }
    std::memcpy(with_panel, screen_memory(), pc_screen_bytes);
    if (rip_warning_confirmed(name)) {
      std::memcpy(screen_memory(), before_choice, pc_screen_bytes);
      return false;
    }
    // A refusal brings the panel back and the list is offered again.
    std::memcpy(screen_memory(), with_panel, pc_screen_bytes);
  }
}
