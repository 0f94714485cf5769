// The date and time of day from DOS in packed form, and packed values as text.
#pragma once

#include <cstdint>

uint16_t current_packed_date();  // (year - 1980) << 9 | month << 5 | day
uint16_t current_packed_time();  // hour << 11 | minute << 5 | second / 2

// "HH:MM:SS" and "DD-MON-YY", each in one static buffer that the next call overwrites.
const char* packed_time_text(uint16_t time);
const char* packed_date_text(uint16_t date);
