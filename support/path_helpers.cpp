// Path and text helpers: the file-name part and base name of a path, a number as
// text, and the pattern search of the critical-error answer.
#include "support/path_helpers.h"

#include <cstdio>
#include <cstring>

#include "support/text.h"

namespace {

constexpr int base_name_length = 8;
constexpr int long_text_count = 4;
constexpr int long_text_size = 16;  // "-2147483648" and its NUL fit

struct paths_state {
  char base[base_name_length + 1];
  char numbers[long_text_count][long_text_size];
  int last_number = 0;  // buffer used last
};
paths_state state;

bool is_alphanumeric(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The offset just past the pattern matched at start, or -1.
int match_at(const char* pattern, const char* text, int start) {
  int position = start;
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (*p == '-') {
      // One or more characters that are neither letters nor digits, all of them.
      if (text[position] == '\0' || is_alphanumeric(text[position])) return -1;
      while (text[position] != '\0' && !is_alphanumeric(text[position])) ++position;
    } else {
      if (text[position] == '\0' || lower_ascii(*p) != lower_ascii(text[position])) return -1;
      ++position;
    }
  }
  return position;
}

}  // namespace

const char* file_name_part(const char* path) {
  const char* separator = std::strrchr(path, '\\');
  if (separator == nullptr) separator = std::strrchr(path, ':');
  return separator == nullptr ? path : separator + 1;
}

char* file_name_part(char* path) { return const_cast<char*>(file_name_part(static_cast<const char*>(path))); }

const char* base_name(const char* path) {
  const char* name = file_name_part(path);
  int length = 0;
  while (length < base_name_length && name[length] != '\0' && name[length] != '.') ++length;
  std::memcpy(state.base, name, static_cast<size_t>(length));
  state.base[length] = '\0';
  return state.base;
}

const char* long_text(int32_t number) {
  state.last_number = (state.last_number + 1) % long_text_count;
  char* buffer = state.numbers[state.last_number];
  std::snprintf(buffer, long_text_size, "%ld", static_cast<long>(number));
  return buffer;
}

int find_pattern(const char* pattern, const char* text) {
  if (pattern[0] == '\0') return 0;
  for (int start = 0; text[start] != '\0'; ++start) {
    int end = match_at(pattern, text, start);
    if (end >= 0) return end;
  }
  return 0;
}
