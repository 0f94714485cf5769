// The host's date and time: DOS packed values and their texts. The setting
// HOST_CLOCK="YYYY-MM-DD HH:MM:SS" stops the clock at that moment, for tests.
#pragma once

#include <cstdint>
#include <string>

// Packed as DOS packs file dates: (year - 1980) << 9 | month << 5 | day.
uint16_t packed_date_now();
// Packed as DOS packs file times: hour << 11 | minute << 5 | second / 2.
uint16_t packed_time_now();

// "MM/DD/YY" and "HH:MM:SS"; fields out of range show as given, never overrun.
std::string date_text(uint16_t packed_date);
std::string time_text(uint16_t packed_time);
