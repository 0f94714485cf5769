// The date and time of day (DOS functions 2Ah and 2Ch) and the packed file dates
// of DOS. DOS_CLOCK="YYYY-MM-DD HH:MM:SS" stops the clock at that moment.
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>

#include "platform/dos/dos_internal.h"

namespace {

constexpr int first_dos_year = 1980;
constexpr int last_dos_year = 2107;  // 127 years fit in the packed date

struct clock_reading {
  struct tm local;
  int hundredths;
};

bool fixed_clock(struct tm& local) {
  const char* setting = std::getenv("DOS_CLOCK");
  if (setting == nullptr || setting[0] == '\0') return false;
  local = {};
  if (std::sscanf(setting, "%d-%d-%d %d:%d:%d", &local.tm_year, &local.tm_mon, &local.tm_mday, &local.tm_hour,
                  &local.tm_min, &local.tm_sec) != 6) {
    return false;
  }
  local.tm_year -= 1900;
  local.tm_mon -= 1;
  local.tm_isdst = -1;
  mktime(&local);  // fills in the day of the week
  return true;
}

clock_reading read_clock() {
  clock_reading reading = {};
  if (fixed_clock(reading.local)) return reading;
  struct timeval now;
  gettimeofday(&now, nullptr);
  time_t seconds = now.tv_sec;
  localtime_r(&seconds, &reading.local);
  reading.hundredths = static_cast<int>(now.tv_usec / 10000);
  return reading;
}

}  // namespace

void dos_get_date(dos_date* date) {
  clock_reading now = read_clock();
  date->year = static_cast<uint16_t>(now.local.tm_year + 1900);
  date->month = static_cast<uint8_t>(now.local.tm_mon + 1);
  date->day = static_cast<uint8_t>(now.local.tm_mday);
  date->day_of_week = static_cast<uint8_t>(now.local.tm_wday);
}

void dos_get_time(dos_time* time) {
  clock_reading now = read_clock();
  time->hour = static_cast<uint8_t>(now.local.tm_hour);
  time->minute = static_cast<uint8_t>(now.local.tm_min);
  time->second = static_cast<uint8_t>(now.local.tm_sec);
  time->hundredths = static_cast<uint8_t>(now.hundredths);
}

// A moment outside what a packed date holds is kept at its nearest end.
void packed_from_time(time_t moment, uint16_t* date, uint16_t* time) {
  struct tm local;
  localtime_r(&moment, &local);
  int year = local.tm_year + 1900;
  if (year < first_dos_year) {
    local = {};
    local.tm_year = first_dos_year - 1900;
    local.tm_mday = 1;
  } else if (year > last_dos_year) {
    local = {};
    local.tm_year = last_dos_year - 1900;
    local.tm_mon = 11;
    local.tm_mday = 31;
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 59;
  }
  *date = static_cast<uint16_t>(((local.tm_year + 1900 - first_dos_year) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  *time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

time_t time_from_packed(uint16_t date, uint16_t time) {
  struct tm local = {};
  local.tm_year = (date >> 9) + first_dos_year - 1900;
  local.tm_mon = ((date >> 5) & 0x0F) - 1;
  local.tm_mday = date & 0x1F;
  local.tm_hour = time >> 11;
  local.tm_min = (time >> 5) & 0x3F;
  local.tm_sec = (time & 0x1F) * 2;
  local.tm_isdst = -1;
  return mktime(&local);
}
