// KEY=VALUE extraction: _GETARGVALUE finds a key in a line and copies its value;
// _STRCLIP and _STRPRECLIP trim the end and the start of a text.
#include <cstring>

#include "module/ascii.h"
#include "module/host.h"
#include "module/module_state.h"
#include "module/qelvo.h"

namespace {

// Spare bytes on top of a text's length, so that slightly longer lines reuse the buffer.
constexpr std::size_t scratch_spare = 20;

// Codes removed from the end of a value: controls, blank and every code from 128 up.
bool is_clipped_at_end(unsigned char code) { return code <= 32 || code >= 128; }

// Codes removed from the start: controls and blank, and { | } ~ DEL and up.
bool is_clipped_at_start(unsigned char code) { return (code >= 1 && code <= 32) || code >= 123; }

// Makes room for a text of the given length and its NUL. The capacity is counted in
// size_t: a 16-bit count would wrap at 65,516 characters and the copy would overrun.
void reserve_scratch(std::size_t length) {
  if (length < qelvo.scratch_capacity) return;
  qelvo.scratch_capacity = length + scratch_spare;
  if (qelvo.scratch_buffer != nullptr) host_free(qelvo.scratch_buffer);
  qelvo.scratch_buffer = static_cast<char*>(host_alloc(qelvo.scratch_capacity));
}

// Copies at most size - 1 characters of the value, cut at the first comma or blank, trimmed.
void copy_value(const char* value, char* buffer, int16_t buffer_size) {
  const std::size_t size = static_cast<std::size_t>(buffer_size);
  std::memset(buffer, 0, size);
  std::strncpy(buffer, value, size - 1);
  if (char* comma = std::strchr(buffer, ','); comma != nullptr) *comma = '\0';
  if (char* blank = std::strchr(buffer, ' '); blank != nullptr) *blank = '\0';
  _STRCLIP(buffer);
  _STRPRECLIP(buffer);
}

}  // namespace

extern "C" {

const char* _GETARGVALUE(const char* text, char* key, char* buffer, int16_t buffer_size) {
  if (text[0] == '\0' || key[0] == '\0') return nullptr;
  const std::size_t length = std::strlen(text);
  reserve_scratch(length);
  std::memcpy(qelvo.scratch_buffer, text, length + 1);
  upper_case_in_place(qelvo.scratch_buffer);
  upper_case_in_place(key);
  // A plain substring search: IV= is also found inside XIV=.
  const char* match = std::strstr(qelvo.scratch_buffer, key);
  if (match == nullptr) return nullptr;
  const std::size_t value_offset = static_cast<std::size_t>(match - qelvo.scratch_buffer) + std::strlen(key);
  if (qelvo.scratch_buffer[value_offset] == '\0') return nullptr;
  const char* value = text + value_offset;
  // A size below 1 copies nothing, as 0 does: there is no buffer to fill.
  if (buffer != nullptr && buffer_size > 0) copy_value(value, buffer, buffer_size);
  return value;
}

void _STRCLIP(char* text) {
  // Counted in size_t rather than 16 bits: a longer text would otherwise be trimmed
  // at a wrapped index, or cut to nothing.
  std::size_t end = std::strlen(text);
  while (end > 0 && is_clipped_at_end(static_cast<unsigned char>(text[end - 1]))) text[--end] = '\0';
}

void _STRPRECLIP(char* text) {
  std::size_t skipped = 0;
  while (text[skipped] != '\0' && is_clipped_at_start(static_cast<unsigned char>(text[skipped]))) ++skipped;
  if (skipped == 0) return;
  // The rest moves down over itself, with its NUL.
  std::memmove(text, text + skipped, std::strlen(text + skipped) + 1);
}

}  // extern "C"
