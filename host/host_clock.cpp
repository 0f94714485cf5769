// The host's clock, real or stopped by HOST_CLOCK.
#include "host/host_clock.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// The moment to show: the stopped clock when HOST_CLOCK holds one, else now.
std::tm moment() {
  std::tm fields{};
  const char* setting = std::getenv("HOST_CLOCK");
  // All six numbers must be read; with fewer the real time is used, and localtime_r overwrites the
  // fields already filled.
  if (setting != nullptr &&
      std::sscanf(setting, "%d-%d-%d %d:%d:%d", &fields.tm_year, &fields.tm_mon, &fields.tm_mday, &fields.tm_hour,
                  &fields.tm_min, &fields.tm_sec) == 6) {
    // tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2.
    fields.tm_year -= 1900;
    fields.tm_mon -= 1;
    return fields;
  }
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, &fields);
  return fields;
}

}  // namespace

uint16_t packed_date_now() {
  const std::tm now = moment();
  const int year = now.tm_year + 1900 - 1980;
  // Years before 1980 count as 1980 and the mask keeps seven bits. For 2024-03-05: 44 << 9 | 3 <<
  // 5 | 5 = 22629.
  return static_cast<uint16_t>(((year < 0 ? 0 : year) & 0x7F) << 9 | (now.tm_mon + 1) << 5 | now.tm_mday);
}

uint16_t packed_time_now() {
  const std::tm now = moment();
  // Five bits hold the seconds halved, so 13:45:31 packs to 28079 and reads back as 13:45:30.
  return static_cast<uint16_t>(now.tm_hour << 11 | now.tm_min << 5 | now.tm_sec / 2);
}

std::string date_text(uint16_t packed_date) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", (packed_date >> 5) & 0x0F, packed_date & 0x1F,
                ((packed_date >> 9) + 1980) % 100);
  return text;
}

std::string time_text(uint16_t packed_time) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", packed_time >> 11, (packed_time >> 5) & 0x3F,
                (packed_time & 0x1F) * 2);
  return text;
}
