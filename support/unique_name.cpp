// Unique work-file names: the "*" of a template becomes the lowest zero-padded
// number that names nothing in the folder, hidden files and folders included.
#include <cstdio>
#include <cstring>

#include "support/fatal.h"
#include "support/dos_file_services.h"
#include "support/text_scan.h"

namespace {

constexpr int most_digits = 5;
// Numbers below these limits are tried for 0 to 5 digits; five digits stop at
// 65,534, the largest a 16-bit counter reaches below its limit.
constexpr unsigned number_limits[most_digits + 1] = {1, 10, 100, 1000, 10000, 65535};

constexpr uint8_t every_entry = dos_attribute_hidden | dos_attribute_system | dos_attribute_directory;

int last_position(const char* text, char c) {
  const char* found = std::strrchr(text, c);
  return found == nullptr ? -1 : static_cast<int>(found - text);
}

bool name_is_taken(const char* name) {
  dos_find_block block;
  return fnd1st(&block, name, every_entry) != 0;
}

}  // namespace

char* make_unique_name(char* name_template) {
  int length = static_cast<int>(std::strlen(name_template));
  int separator = last_position(name_template, '\\');
  if (separator < 0) {
    const char* colon = std::strchr(name_template, ':');
    separator = colon == nullptr ? -1 : static_cast<int>(colon - name_template);
  }
  // The dot of the file name, not one in a folder name before it.
  const char* dot_place = std::strchr(name_template + separator + 1, '.');
  int dot = dot_place == nullptr ? length : static_cast<int>(dot_place - name_template);
  const char* star_place = std::strchr(name_template, '*');
  if (star_place == nullptr) return name_template;  // nothing to number
  int star = static_cast<int>(star_place - name_template);

  // Digits that fill the extension to three characters or the name to eight.
  int digits = star > dot ? 5 - (length - dot) : 10 - dot + separator;
  if (digits > most_digits) digits = most_digits;
  if (digits < 0) digits = 0;

  std::memmove(name_template + star + digits, name_template + star + 1, static_cast<size_t>(length - star));
  for (unsigned number = 0; number < number_limits[digits]; ++number) {
    char number_text[12];  // any unsigned number and its NUL
    std::snprintf(number_text, sizeof number_text, "%0*u", digits, number);
    std::memcpy(name_template + star, number_text, static_cast<size_t>(digits));
    if (!name_is_taken(name_template)) return name_template;
  }
  fatal_message("Cannot make a unique file name with %s", name_template);
}
