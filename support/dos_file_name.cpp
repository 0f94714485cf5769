// The 8.3 file name rules of DOS, for the names of archive members.
#include "support/dos_file_name.h"

#include <cstring>

#include "support/text.h"

namespace {

constexpr int name_length_max = 8;
constexpr int extension_length_max = 3;

bool is_file_name_character(char c) {
  unsigned char code = static_cast<unsigned char>(c);
  if (code >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// Names DOS gives to its character devices: opening "CON" or "NUL.TXT" reaches
// the device whatever the extension.
bool is_device_name(const char* name, int length) {
  static const char* const devices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3",
                                        "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  for (const char* device : devices) {
    if (static_cast<int>(std::strlen(device)) == length && starts_with_nocase(device, name)) return true;
  }
  return false;
}

// Length of the run of file name characters at text.
int file_name_run(const char* text) {
  int length = 0;
  while (is_file_name_character(text[length])) ++length;
  return length;
}

}  // namespace

bool is_dos_file_name(const char* name) {
  int name_length = file_name_run(name);
  if (name_length < 1 || name_length > name_length_max) return false;
  const char* rest = name + name_length;
  if (*rest == '\0') return !is_device_name(name, name_length);
  if (*rest != '.') return false;
  int extension_length = file_name_run(rest + 1);
  if (extension_length > extension_length_max || rest[1 + extension_length] != '\0') return false;
  return !is_device_name(name, name_length);
}
