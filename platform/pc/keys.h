// BIOS key words (scan code in the high byte, character in the low byte) and
// their names in key scripts: "BBS{Enter}", "{Up}{Up}y", "{0x4800}". The
// bios_key_ words are what the keyboard service returns; the installer's key
// codes (key_ in textui/keyboard.h) are made from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t bios_key_enter = 0x1C0D;
constexpr uint16_t bios_key_esc = 0x011B;
constexpr uint16_t bios_key_backspace = 0x0E08;
constexpr uint16_t bios_key_tab = 0x0F09;
constexpr uint16_t bios_key_shift_tab = 0x0F00;
constexpr uint16_t bios_key_home = 0x4700;
constexpr uint16_t bios_key_up = 0x4800;
constexpr uint16_t bios_key_page_up = 0x4900;
constexpr uint16_t bios_key_left = 0x4B00;
constexpr uint16_t bios_key_right = 0x4D00;
constexpr uint16_t bios_key_end = 0x4F00;
constexpr uint16_t bios_key_down = 0x5000;
constexpr uint16_t bios_key_page_down = 0x5100;
constexpr uint16_t bios_key_ins = 0x5200;
constexpr uint16_t bios_key_del = 0x5300;
constexpr uint16_t bios_key_f1 = 0x3B00;  // F1 ... F10 are 0x3B00 ... 0x4400

// The key word the US keyboard gives for a typed character: its scan code with
// it (letters, digits, punctuation, space, the control keys), else scan code 0.
uint16_t bios_key_for_character(uint8_t character);

// Parses a key script into key words; false for an unknown {Name} or an
// unclosed brace, in which case keys is left as it was.
bool parse_key_script(const char* script, std::vector<uint16_t>& keys);

// One key in script notation: a printable character as itself ("{" doubled),
// a named key as {Name}, anything else as {0xHHHH}.
std::string key_script_name(uint16_t key);
// The keys one after another in script notation.
std::string key_script_of(const std::vector<uint16_t>& keys);
