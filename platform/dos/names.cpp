// 8.3 names and DOS wildcard matching, as the DOS kernels do them: name and
// pattern padded to 8 + 3 characters, "*" fills the rest of its field with "?",
// and "?" matches any character or the padding. The one rule for a plain file
// name, which every caller asks here.
#include <cstring>

#include "platform/dos/dos_internal.h"

namespace {

// Splits at the one dot allowed; false when a field is too long or empty where it
// may not be. wildcards: "*" and "?" count as name characters.
bool split_name(const std::string& name, bool wildcards, std::string& base, std::string& extension) {
  size_t dot = name.find('.');
  base = name.substr(0, dot);
  extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > dos_name_base_length || extension.size() > dos_name_extension_length) return false;
  if (dot != std::string::npos && extension.empty() && !wildcards) return false;
  for (char c : base + extension) {
    bool is_wildcard = c == '*' || c == '?';
    if (!(is_dos_name_char(static_cast<unsigned char>(c)) || (wildcards && is_wildcard))) return false;
  }
  return true;
}

void pack_field(const std::string& field, char* packed, size_t width) {
  size_t i = 0;
  for (; i < field.size() && i < width; ++i) {
    if (field[i] == '*') {
      std::memset(packed + i, '?', width - i);
      return;
    }
    packed[i] = upper_ascii(field[i]);
  }
  std::memset(packed + i, ' ', width - i);
}

}  // namespace

bool is_dos_name_char(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool dos_is_file_name(const char* name) {
  // Names DOS gives to its character devices: "CON" or "NUL.TXT" reach the device
  // whatever the extension.
  static const char* const devices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3",
                                        "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  std::string dos_name;
  if (name == nullptr || !dos_name_of(name, dos_name)) return false;
  const std::string base = dos_name.substr(0, dos_name.find('.'));
  for (const char* device : devices) {
    if (base == device) return false;
  }
  return true;
}

bool dos_name_of(const std::string& name, std::string& dos_name) {
  std::string base, extension;
  if (!split_name(name, false, base, extension)) return false;
  dos_name = upper_ascii(name);
  return true;
}

void pack_dos_name(const std::string& dos_name, char packed[packed_dos_name_length]) {
  if (dos_name == "." || dos_name == "..") {
    std::memset(packed, ' ', packed_dos_name_length);
    std::memcpy(packed, dos_name.data(), dos_name.size());
    return;
  }
  size_t dot = dos_name.find('.');
  pack_field(dos_name.substr(0, dot), packed, dos_name_base_length);
  pack_field(dot == std::string::npos ? "" : dos_name.substr(dot + 1), packed + dos_name_base_length, dos_name_extension_length);
}

bool pack_dos_pattern(const std::string& pattern, char packed[packed_dos_name_length]) {
  std::string base, extension;
  if (!split_name(pattern, true, base, extension)) return false;
  pack_field(base, packed, dos_name_base_length);
  pack_field(extension, packed + dos_name_base_length, dos_name_extension_length);
  return true;
}

bool packed_name_matches(const char name[packed_dos_name_length], const char pattern[packed_dos_name_length]) {
  for (size_t i = 0; i < packed_dos_name_length; ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}
