// The five stored screens: working copies, the monochrome conversion, and the
// table of boxes painted from the dialog and title sheets.
#include "installer/stored_screens.h"

#include <cstring>

#include "installer/state.h"
#include "installer_steps_screens.h"
#include "textui/image.h"
#include "textui/screen.h"

namespace {

// Keeps writable copies of the program's screen images and paints whole screens, rows or boxes.
// load_stored_screens must run first, since paint_box reads the copies in installer.screens;
// to_monochrome can then rewrite a copy in place before it is shown. paint_box looks its rectangle
// up in box_places, while the other two painters copy straight to screen memory. The assertion
// guards the fixed-size copies below: an image of another size would be read past its end or cut.
static_assert(sizeof credits_screen == pc_screen_bytes && sizeof dialog_sheet == pc_screen_bytes &&
                  sizeof title_sheet == pc_screen_bytes && sizeof warning_screen == pc_screen_bytes &&
                  sizeof release_notes_frame == pc_screen_bytes && sizeof update_choice_panel <= pc_screen_bytes,
              "the installer's stored screens fit an 80x25 screen");

constexpr int cell_count = pc_screen_columns * pc_screen_rows;
constexpr uint8_t intensity_bit = 0x08;
constexpr uint8_t background_bits = 0x70;
constexpr uint8_t lower_half_block = 0xDC;
constexpr uint8_t upper_half_block = 0xDF;

enum class sheet : uint8_t { dialog, title, choice_panel };

// disk_request, for example, takes columns 48 to 79 and rows 5 to 11, which is 32 by 7 cells, and
// puts its top-left cell at column 19, row 13.
struct box_place {
  sheet image;
  int16_t left, top, right, bottom;  // in the image, inclusive
  int16_t column, row;               // where it is painted
};

// Indexed by installer_box.
constexpr box_place box_places[] = {
    {sheet::title, 27, 13, 77, 16, 27, 13},   // start
    {sheet::title, 0, 0, 70, 3, 9, 1},        // title
    {sheet::dialog, 0, 5, 47, 8, 2, 7},       // source
    {sheet::dialog, 34, 1, 79, 3, 17, 15},    // accept_hint
    {sheet::dialog, 0, 10, 47, 13, 12, 10},   // destination
    {sheet::dialog, 48, 5, 79, 11, 19, 13},   // disk_request
    {sheet::dialog, 0, 15, 47, 24, 16, 13},   // no_space
    {sheet::dialog, 48, 12, 79, 19, 24, 15},  // progress
    {sheet::choice_panel, 0, 0, 63, 20, 7, 2},  // update_choice
};

}  // namespace

void load_stored_screens() {
  stored_screens& screens = installer.screens;
  std::memcpy(screens.credits, credits_screen, pc_screen_bytes);
  std::memcpy(screens.dialog, dialog_sheet, pc_screen_bytes);
  std::memcpy(screens.title, title_sheet, pc_screen_bytes);
  // Only the panel's own size is copied, as it may be smaller than a screen.
  std::memcpy(screens.choice_panel, update_choice_panel, sizeof update_choice_panel);
  std::memcpy(screens.warning, warning_screen, pc_screen_bytes);
  std::memcpy(screens.notes_frame, release_notes_frame, pc_screen_bytes);
}

void to_monochrome(uint8_t* image) {
  if (color_display) return;
  for (int cell = 0; cell < cell_count; ++cell) {
    uint8_t& character = image[cell * 2];
    // The half-block test needs the original attribute: the mapping turns 0x7F into 0x70 and so
    // drops the intensity bit. 0x1E becomes 0x0F.
    uint8_t& attribute = image[cell * 2 + 1];
    // Half blocks drawn in a dim colour would show as solid bars in grey.
    if ((attribute & intensity_bit) == 0 && (character == lower_half_block || character == upper_half_block)) {
      character = ' ';
    }
    // The mapping screen_set_color applies on a monochrome display.
    attribute = (attribute & background_bits) == background_bits ? 0x70 : (attribute & 0x88) | 0x07;
  }
}

void paint_box(installer_box box) {
  // The enum value is the index, so both lists must keep the same order.
  const box_place& place = box_places[static_cast<int>(box)];
  const stored_screens& screens = installer.screens;
  const uint8_t* image = place.image == sheet::dialog ? screens.dialog
                         : place.image == sheet::title ? screens.title
                                                       : screens.choice_panel;
  show_image_at(image, place.left, place.top, place.right, place.bottom, place.column, place.row);
}

void show_whole_screen(const uint8_t* image) { std::memcpy(screen_memory(), image, pc_screen_bytes); }

void show_screen_rows(const uint8_t* image, int16_t first_row, int16_t last_row) {
  constexpr int row_bytes = pc_screen_columns * 2;
  // Rows 5 to 8 are 4 x 160 = 640 bytes at offset 800 in both image and screen, so they keep their
  // place.
  std::memcpy(screen_memory() + first_row * row_bytes, image + first_row * row_bytes,
              static_cast<size_t>(last_row - first_row + 1) * row_bytes);
}
