// Control of the headless back end, for tests and scripted runs: keys from a
// script, the screen read back as text and attributes, beeps counted, the
// keyboard buffer read back. Including this does not select the back end;
// pc_headless_reset does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Selects the headless back end and puts the PC in its power-on state: screen
// blanks (0x20) in light grey on black (0x07), cursor 0,0 with the underline
// type 6/7, an empty keyboard buffer, no key script, no beeps counted. The video
// mode comes back to the PC_VIDEO_MODE setting (3 when unset).
void pc_headless_reset();
void pc_headless_set_video_mode(uint8_t mode);

// Key script: characters are typed as themselves (with their scan codes);
// {Name} is a named key: Enter, Esc, Backspace, Tab, ShiftTab, Up, Down, Left,
// Right, Home, End, PgUp, PgDn, Ins, Del, F1 ... F10, Space, or {0xHHHH} for a
// raw BIOS word (scan code high, character low). {{ types "{". Line ends in the
// script are not keys (so a script file can be split in lines). Names ignore case.
// Returns false (and sets nothing) when the script names an unknown key.
bool pc_headless_set_keys(const char* script);
// Keys from a file, read a whole line (of any length) at a time as they are
// needed, so a FIFO can feed keys while the program runs. A line with an
// unknown key name is left out with a message. Returns false when the file
// cannot be opened.
bool pc_headless_set_key_file(const char* path);

// A key wait after the last scripted key ends the program with this status,
// after the final dump (unless pc_headless_throw_at_script_end is on, for
// in-process tests: then pc_keys_exhausted is thrown from the key wait).
constexpr int pc_script_end_status = 86;
struct pc_keys_exhausted {
  int key_waits;  // key waits answered before the script ran out
};
void pc_headless_throw_at_script_end(bool on);

// The screen as 25 lines of UTF-8 glyphs (code page 437, 80 each, each line
// ended by "\n"), one row, or the full dump (text, then attributes in hex, then
// cursor) as PC_DUMP receives it.
std::string pc_headless_screen_text();
std::string pc_headless_row_text(int row);
std::string pc_headless_dump();

int pc_headless_beep_count();
int pc_headless_key_waits();
// Milliseconds of delay asked for (and skipped) since the reset.
long pc_headless_delay_total();

// The keys waiting in the BIOS keyboard buffer, head to tail, as BIOS words;
// and the same in key-script notation ("BBS{Enter}").
std::vector<uint16_t> pc_keyboard_buffer_keys();
std::string pc_keyboard_buffer_script();
