// The listing's columns follow those unzip users know: size, date, time, name.
#include "tools/pkunzip/list_members.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii/visible_text.h"
#include "tools/pkunzip/open_archive.h"
#include "tools/pkunzip/report.h"

namespace {

// The column of sizes is at least this wide (up to 9,999,999,999 bytes) and
// widens to the total, the longest number listed.
constexpr size_t least_size_width = 10;

struct listed_member {
  std::string name;  // as shown
  uint64_t size;     // unpacked
  uint16_t dos_date;
  uint16_t dos_time;
};

// The sum of the sizes: each may be up to 2^64 - 1 (a ZIP64 entry), so that the
// sum of a crafted archive's needs more than 64 bits.
using byte_total = unsigned __int128;

std::string decimal(byte_total value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return digits;
}

// The stored DOS date and time, the fields as they are: an impossible one
// (month 0, hour 31) is shown, not mended, as the entry holds it.
std::string shown_date_and_time(uint16_t date, uint16_t time) {
  char text[sizeof "YYYY-MM-DD HH:MM"];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", 1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F,
                time >> 11, (time >> 5) & 0x3F);
  return text;
}

void print_listing(const std::vector<listed_member>& members) {
  byte_total total = 0;
  for (const listed_member& member : members) total += member.size;
  const std::string total_text = decimal(total);
  const int width = static_cast<int>(std::max(least_size_width, total_text.size()));
  const std::string dashes(static_cast<size_t>(width), '-');
  std::printf("%*s  Date       Time   Name\n", width, "Length");
  std::printf("%s  ---------- -----  ----\n", dashes.c_str());
  for (const listed_member& member : members) {
    std::printf("%*s  %s  %s\n", width, decimal(member.size).c_str(),
                shown_date_and_time(member.dos_date, member.dos_time).c_str(), member.name.c_str());
  }
  std::printf("%s                    ----\n", dashes.c_str());
  std::printf("%*s                    %zu %s\n", width, total_text.c_str(), members.size(),
              members.size() == 1 ? "member" : "members");
}

}  // namespace

pkunzip_status list_members(const char* archive) {
  archive_file zip;
  std::vector<listed_member> members;
  const pkunzip_status status = open_archive(archive, zip, [&](const member_entry& entry) {
    members.push_back({visible_text(entry.name), entry.size, entry.dos_date, entry.dos_time});
  });
  if (status != pkunzip_ok) return status;
  errno = 0;
  print_listing(members);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    return report(pkunzip_write_failed, std::string(archive) + ": the listing cannot be written: " +
                                            (errno != 0 ? std::strerror(errno) : "a write failed"));
  }
  return pkunzip_ok;
}
