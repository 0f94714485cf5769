// The two back ends of the PC stand-in, as plain tables of functions chosen in
// one place (bios.cpp), and what they may ask of the machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct pc_backend {
  void (*start)();
  // A typed key word. With wait, blocks until one comes; without, false when none.
  bool (*next_key)(uint16_t* key, bool wait);
  void (*refresh)();                 // show screen memory and the cursor now
  void (*speaker)(bool on);          // the speaker turned on or off
  void (*delay)(uint16_t milliseconds);
  // The end: final screen, and the keys left in the buffer (none, often) with
  // the folder they were meant for.
  void (*finish)(const std::vector<uint16_t>& keys_left, const char* folder);
};

extern const pc_backend pc_terminal_backend;
extern const pc_backend pc_headless_backend;

// Reads a setting of the PC stand-in; null when unset or empty.
const char* pc_setting(const char* name);

// The power-on state of the machine (screen, BIOS data area, timer, speaker),
// with the video mode of PC_VIDEO_MODE.
void pc_power_on();
