// Key words of the BIOS keyboard service and their key-script names.
#include "platform/pc/keys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

struct named_key {
  const char* name;
  uint16_t key;
};

// The names a key script may use; the first name of a key is the one written back.
constexpr named_key named_keys[] = {
    {"Enter", bios_key_enter},         {"Esc", bios_key_esc},           {"Backspace", bios_key_backspace},
    {"Tab", bios_key_tab},             {"ShiftTab", bios_key_shift_tab}, {"Up", bios_key_up},
    {"Down", bios_key_down},           {"Left", bios_key_left},         {"Right", bios_key_right},
    {"Home", bios_key_home},           {"End", bios_key_end},           {"PgUp", bios_key_page_up},
    {"PgDn", bios_key_page_down},      {"Ins", bios_key_ins},           {"Del", bios_key_del},
    {"F1", bios_key_f1},               {"F2", bios_key_f1 + 0x100},     {"F3", bios_key_f1 + 0x200},
    {"F4", bios_key_f1 + 0x300},       {"F5", bios_key_f1 + 0x400},     {"F6", bios_key_f1 + 0x500},
    {"F7", bios_key_f1 + 0x600},       {"F8", bios_key_f1 + 0x700},     {"F9", bios_key_f1 + 0x800},
    {"F10", bios_key_f1 + 0x900},      {"Space", 0x3920},               {"Escape", bios_key_esc},
};

// Scan codes of the US keyboard's character keys, unshifted and shifted.
struct key_row {
  // Scan code of the first character in both strings; each later character's code is one higher.
  uint8_t first_scan;
  const char* plain;
  // Must match plain position by position, because one index serves both strings: 's' and 'S' both
  // sit at index 1 of the 0x1E row and get 0x1F.
  const char* shifted;
};
constexpr key_row key_rows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

// Takes "0x" and one to four hex digits, so the value fits 16 bits: "0x4800" has length 6 and
// gives 0x4800.
bool parse_hex_key(const char* text, size_t length, uint16_t* key) {
  if (length < 3 || length > 6 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  unsigned value = 0;
  for (size_t i = 2; i < length; ++i) {
    const char c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  *key = static_cast<uint16_t>(value);
  return true;
}

bool find_named_key(const char* text, size_t length, uint16_t* key) {
  for (const named_key& entry : named_keys) {
    // The text ends at a brace, not a NUL, so its length is compared first; otherwise "En" would
    // match "Enter" as a prefix.
    if (std::strlen(entry.name) == length && strncasecmp(entry.name, text, length) == 0) {
      *key = entry.key;
      return true;
    }
  }
  return parse_hex_key(text, length, key);
}

}  // namespace

uint16_t bios_key_for_character(uint8_t character) {
  // These come before the Ctrl-letter step, which would take 0x0D for Ctrl-M and give it the scan
  // code of 'm'.
  switch (character) {
    case 0x0D: return bios_key_enter;
    case 0x1B: return bios_key_esc;
    case 0x08: return bios_key_backspace;
    case 0x09: return bios_key_tab;
    case ' ': return 0x3920;
    default: break;
  }
  // Ctrl-A ... Ctrl-Z come with the letter's scan code.
  const uint8_t as_letter = (character >= 1 && character <= 26) ? static_cast<uint8_t>('a' + character - 1) : character;
  for (const key_row& row : key_rows) {
    for (const char* set : {row.plain, row.shifted}) {
      const char* found = std::strchr(set, as_letter);
      // strchr also finds the terminating NUL, so character 0 has to be kept from matching at the
      // end of a row.
      if (as_letter != 0 && found != nullptr) {
        // The low byte keeps the original character, not the letter looked up: Ctrl-C (3) finds
        // 'c' at 0x2B + 3 and gives 0x2E03.
        return static_cast<uint16_t>(((row.first_scan + (found - set)) << 8) | character);
      }
    }
  }
  return character;
}

bool parse_key_script(const char* script, std::vector<uint16_t>& keys) {
  std::vector<uint16_t> parsed;
  for (const char* at = script; *at != '\0'; ++at) {
    // Line breaks type nothing, so Enter must be written as {Enter}; this also drops the CR of a
    // CR LF key file.
    if (*at == '\r' || *at == '\n') continue;
    if (*at != '{') {
      parsed.push_back(bios_key_for_character(static_cast<uint8_t>(*at)));
      continue;
    }
    if (at[1] == '{') {
      parsed.push_back(bios_key_for_character('{'));
      ++at;
      continue;
    }
    const char* close = std::strchr(at, '}');
    uint16_t key = 0;
    if (close == nullptr || !find_named_key(at + 1, static_cast<size_t>(close - at - 1), &key)) return false;
    parsed.push_back(key);
    // The loop's own increment then steps past the closing brace.
    at = close;
  }
  // Keys are appended to what the caller already holds, and only once the whole script has parsed.
  keys.insert(keys.end(), parsed.begin(), parsed.end());
  return true;
}

std::string key_script_name(uint16_t key) {
  const auto character = static_cast<uint8_t>(key & 0xFF);
  if (character == '{') return "{{";
  if (character >= 0x20 && character < 0x7F && character != ' ') return std::string(1, static_cast<char>(character));
  for (const named_key& entry : named_keys) {
    // A named key with a character matches on that character alone, whatever its scan code; one
    // with low byte 0, such as ShiftTab (0x0F00), needs the whole word to match.
    if ((entry.key & 0xFF) != 0 ? (entry.key & 0xFF) == character : entry.key == key) {
      return std::string("{") + entry.name + "}";
    }
  }
  char text[16];
  std::snprintf(text, sizeof text, "{0x%04X}", static_cast<unsigned>(key));
  return text;
}

std::string key_script_of(const std::vector<uint16_t>& keys) {
  std::string script;
  // No separator is needed, since each name is a single character, "{{" or a braced name.
  for (uint16_t key : keys) script += key_script_name(key);
  return script;
}
