// Text helpers: case-insensitive comparisons, blank skipping, trimming, padding
// and the bounded copy.
#include "support/text.h"

#include <cstring>

int same_text_nocase(const char* a, const char* b) {
  for (; *a != '\0'; ++a, ++b) {
    if (lower_ascii(*a) != lower_ascii(*b)) return 0;
  }
  return *b == '\0' ? 1 : 0;
}

int starts_with_nocase(const char* prefix, const char* text) {
  for (; *prefix != '\0'; ++prefix, ++text) {
    if (lower_ascii(*prefix) != lower_ascii(*text)) return 0;
  }
  return 1;
}

int ends_with_nocase(const char* text, const char* suffix) {
  const size_t text_length = std::strlen(text);
  const size_t suffix_length = std::strlen(suffix);
  if (suffix_length > text_length) return 0;
  return same_text_nocase(suffix, text + text_length - suffix_length);
}

const char* skip_blanks(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

char* skip_blanks(char* text) {
  while (*text == ' ') ++text;
  return text;
}

const char* skip_to_blank(const char* text) {
  while (*text != '\0' && *text != ' ') ++text;
  return text;
}

int char_offset(const char* text, char c) {
  const char* found = std::strchr(text, c);
  return (found == nullptr || c == '\0') ? -1 : static_cast<int>(found - text);
}

int trimmed_length(const char* text) {
  int length = static_cast<int>(std::strlen(text));
  while (length > 0 && (is_white_space(text[length - 1]) || text[length - 1] == ctrl_z)) --length;
  return length;
}

int trim_trailing(char* text) {
  const int full_length = static_cast<int>(std::strlen(text));
  const int kept = trimmed_length(text);
  text[kept] = '\0';
  return full_length - kept;
}

int all_digits(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return 0;
  }
  return 1;
}

char* bounded_copy(char* destination, const char* source, int16_t size) {
  if (size <= 0) return destination;
  int16_t copied = 0;
  while (copied < size - 1 && source[copied] != '\0') {
    destination[copied] = source[copied];
    ++copied;
  }
  std::memset(destination + copied, 0, static_cast<size_t>(size - copied));
  return destination;
}

void pad_with_spaces(char* text, int16_t size) {
  int length = static_cast<int>(std::strlen(text));
  if (length >= size - 1) return;
  while (length < size - 1) text[length++] = ' ';
  text[length] = '\0';
}

int yes_no_key_filter(int key, char* field_text) {
  const char character = static_cast<char>(key & 0xFF);
  const bool is_character_key = key < 0x100;
  if (is_character_key && (character == 'y' || character == 'Y')) {
    std::strcpy(field_text, "Yes");
  } else if (is_character_key && (character == 'n' || character == 'N')) {
    std::strcpy(field_text, "No");
  } else {
    std::strcpy(field_text, field_text[0] == 'Y' ? "No" : "Yes");
  }
  return 0;
}
