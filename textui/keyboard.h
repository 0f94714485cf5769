// Keyboard and field input: the key reader and the one-line field editor with
// its validators.
#pragma once

#include <cstdint>

// Key codes, as the installer's routines see them: a character key's code
// (1-255), else its scan code x 256. read_key makes them from the BIOS key
// words (bios_key_ in platform/pc/keys.h): Enter, 0x1C0D there, is 0x0D here.
constexpr uint16_t key_backspace = 0x08;
constexpr uint16_t key_tab = 0x09;
constexpr uint16_t key_enter = 0x0D;
constexpr uint16_t key_esc = 0x1B;
constexpr uint16_t key_shift_tab = 0x0F00;
constexpr uint16_t key_home = 0x4700;
constexpr uint16_t key_up = 0x4800;
constexpr uint16_t key_page_up = 0x4900;
constexpr uint16_t key_left = 0x4B00;
constexpr uint16_t key_right = 0x4D00;
constexpr uint16_t key_end = 0x4F00;
constexpr uint16_t key_down = 0x5000;
constexpr uint16_t key_page_down = 0x5100;
constexpr uint16_t key_ins = 0x5200;
constexpr uint16_t key_del = 0x5300;

// Waits for a key (BIOS keyboard service 00h).
uint16_t read_key();

// Called with each typed key and the field's text: nonzero stores the key's
// character, zero does not. It may rewrite the text before it returns.
using field_validator = int (*)(int key, char* field_text);

constexpr int field_no_cursor = 1;  // hidden cursor; the validator manages the text
constexpr int field_upper = 2;      // stored characters upper-cased
constexpr int field_relative = 4;   // column and row relative to the screen origin

constexpr int16_t field_size_capacity = 81;  // the undo copy keeps 80 characters

// Edits text (a buffer of size bytes) in place at (column, row). 1 when Enter
// accepted it (trailing blanks cut), 0 when ESC restored it.
int edit_field(int16_t column, int16_t row, int16_t size, char* text, field_validator validator, int flags);

// A field that cycles through options (a null-ended list of words).
int choice_field(int16_t column, int16_t row, char* text, const char* const* options, int flags);

// Validator for DOS file-name characters; "." once per text.
int filename_char_ok(int key, char* field_text);
