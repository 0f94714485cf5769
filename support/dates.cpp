// The date and time of day in DOS's packed forms, and packed values as text.
#include "support/dates.h"

#include <cstdio>

#include "platform/dos/dos.h"

namespace {

constexpr int time_text_size = 9;   // "HH:MM:SS"
constexpr int date_text_size = 10;  // "DD-MON-YY"

const char* const month_names[13] = {"", "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

struct dates_state {
  char time_text[time_text_size];
  char date_text[date_text_size];
};
dates_state state;

}  // namespace

uint16_t current_packed_date() {
  dos_date today;
  dos_get_date(&today);
  // Seven bits of year sit above four of month and five of day, so later dates compare as larger
  // numbers: 15 March 1995 gives 7680 + 96 + 15 = 7791.
  return static_cast<uint16_t>(((today.year - 1980) << 9) + (today.month << 5) + today.day);
}

uint16_t current_packed_time() {
  dos_time now;
  dos_get_time(&now);
  // Five bits cannot hold 0 to 59, so seconds are halved and an odd one is lost: 13:45:31 packs to
  // 28079 and reads back as 13:45:30.
  return static_cast<uint16_t>((now.hour << 11) + (now.minute << 5) + now.second / 2);
}

const char* packed_time_text(uint16_t time) {
  std::snprintf(state.time_text, sizeof state.time_text, "%02d:%02d:%02d", time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2);
  return state.time_text;
}

const char* packed_date_text(uint16_t date) {
  int month = (date >> 5) & 0x0F;
  // Four bits can also hold 0 and 13 to 15, which would show no month or read past the table; a
  // packed 0 becomes "00--80".
  const char* name = month >= 1 && month <= 12 ? month_names[month] : "";
  std::snprintf(state.date_text, sizeof state.date_text, "%02d-%s-%02d", date & 0x1F, name, ((date >> 9) + 1980) % 100);
  return state.date_text;
}
