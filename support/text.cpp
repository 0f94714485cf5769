// Text helpers: case-insensitive comparisons, blank skipping, trimming, padding
// and the bounded copy.
#include "support/text.h"

#include <cstring>

// The ASCII rules' comparisons, in the installer's C forms. The whole-text one
// goes letter by letter to the first difference: the merge compares names and
// languages for every option, and measuring both texts first costs more.
int same_text_nocase(const char* a, const char* b) {
  for (; upper_ascii(*a) == upper_ascii(*b); ++a, ++b) {
    // The characters are known to match here, so a NUL in a means b ends too; a shorter text
    // differs at its NUL and leaves the loop.
    if (*a == '\0') return 1;
  }
  return 0;
}

// The prefix comes first here but second in the helper, so the arguments are swapped on purpose.
int starts_with_nocase(const char* prefix, const char* text) { return starts_with_ignoring_case(text, prefix) ? 1 : 0; }

int ends_with_nocase(const char* text, const char* suffix) { return ends_with_ignoring_case(text, suffix) ? 1 : 0; }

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
  // strchr finds the terminator when asked for NUL, so that case is turned into -1 explicitly.
  return (found == nullptr || c == '\0') ? -1 : static_cast<int>(found - text);
}

int trimmed_length(const char* text) {
  int length = static_cast<int>(std::strlen(text));
  while (length > 0 && is_trailing_blank(text[length - 1])) --length;
  return length;
}

int trim_trailing(char* text) {
  const int full_length = static_cast<int>(std::strlen(text));
  const int kept = trimmed_length(text);
  text[kept] = '\0';
  return full_length - kept;
}

// An empty text passes with 1, while a sign or a space fails.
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
  // At most size - 1 characters were copied, so at least one NUL is written: with size 5,
  // "ABCDEFG" becomes "ABCD" and one NUL, "AB" gets three.
  std::memset(destination + copied, 0, static_cast<size_t>(size - copied));
  return destination;
}

// The buffer must hold size bytes: with size 6, "AB" gets three spaces and its NUL goes to index
// 5.
void pad_with_spaces(char* text, int16_t size) {
  int length = static_cast<int>(std::strlen(text));
  if (length >= size - 1) return;
  while (length < size - 1) text[length++] = ' ';
  text[length] = '\0';
}

int yes_no_key_filter(int key, char* field_text) {
  const char character = static_cast<char>(key & 0xFF);
  // The low byte alone would mislead: key 0x179 ends in the code of 'y', yet it must toggle, not
  // select Yes.
  const bool is_character_key = key < 0x100;
  if (is_character_key && (character == 'y' || character == 'Y')) {
    std::strcpy(field_text, "Yes");
  } else if (is_character_key && (character == 'n' || character == 'N')) {
    std::strcpy(field_text, "No");
  } else {
    // Only a capital Y counts as Yes, so an empty field turns to "Yes" first. The field needs room
    // for four bytes.
    std::strcpy(field_text, field_text[0] == 'Y' ? "No" : "Yes");
  }
  return 0;
}
