// Decoding of terminal key strings into BIOS key words.
#include "platform/pc/key_decoder.h"

#include "platform/pc/cp437.h"
#include "platform/pc/keys.h"

namespace {

constexpr uint8_t esc = 0x1B;

// Final letters of CSI and SS3 cursor keys (ESC [ A, ESC O A, with or without
// modifier parameters); P to S are F1 to F4 in the SS3 form.
uint16_t key_for_final_letter(uint8_t final) {
  switch (final) {
    case 'A': return bios_key_up;
    case 'B': return bios_key_down;
    case 'C': return bios_key_right;
    case 'D': return bios_key_left;
    case 'H': return bios_key_home;
    case 'F': return bios_key_end;
    case 'Z': return bios_key_shift_tab;
    case 'P': return bios_key_f1;
    case 'Q': return bios_key_f1 + 0x100;
    case 'R': return bios_key_f1 + 0x200;
    case 'S': return bios_key_f1 + 0x300;
    case 'M': return bios_key_enter;  // keypad Enter in application mode
    default: return 0;
  }
}

// The ~ codes: ESC [ n ~ (n 1 to 8 for the editing keys, 11 to 21 for F1 to F10).
uint16_t key_for_tilde_code(int code) {
  switch (code) {
    case 1: case 7: return bios_key_home;
    case 2: return bios_key_ins;
    case 3: return bios_key_del;
    case 4: case 8: return bios_key_end;
    case 5: return bios_key_page_up;
    case 6: return bios_key_page_down;
    case 11: case 12: case 13: case 14: case 15:
      return static_cast<uint16_t>(bios_key_f1 + (code - 11) * 0x100);
    case 17: case 18: case 19: case 20: case 21:
      return static_cast<uint16_t>(bios_key_f1 + (code - 12) * 0x100);
    default: return 0;
  }
}

// ESC [ parameters final. The first parameter is the ~ code; modifiers after
// a ";" are ignored, as the BIOS has no codes for most of them.
decoded_key decode_csi(const uint8_t* bytes, int length) {
  if (length < 3) return {0, 0};
  if (bytes[2] == '[') {  // the Linux console's F1 to F5: ESC [ [ A ... E
    if (length < 4) return {0, 0};
    const uint8_t letter = bytes[3];
    const uint16_t key = (letter >= 'A' && letter <= 'E') ? static_cast<uint16_t>(bios_key_f1 + (letter - 'A') * 0x100) : 0;
    return {4, key};
  }
  int first_parameter = -1;
  bool after_separator = false;
  for (int at = 2; at < length; ++at) {
    const uint8_t c = bytes[at];
    if (c >= '0' && c <= '9') {
      if (!after_separator) first_parameter = (first_parameter < 0 ? 0 : first_parameter) * 10 + (c - '0');
      if (first_parameter > 1000) first_parameter = 1000;
      continue;
    }
    if (c == ';' || c == ':') {
      after_separator = true;
      continue;
    }
    if (c >= 0x20 && c <= 0x3F) continue;        // other parameter and intermediate bytes
    if (c < 0x40 || c > 0x7E) return {at, 0};    // broken sequence: drop what came before
    if (c == '~') return {at + 1, key_for_tilde_code(first_parameter)};
    return {at + 1, key_for_final_letter(c)};
  }
  return {0, 0};
}

// A UTF-8 character typed by the user, as its code page 437 code when it has one.
decoded_key decode_utf8(const uint8_t* bytes, int length) {
  const uint8_t lead = bytes[0];
  const int size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (size == 1) return {1, 0};  // a stray continuation byte
  if (length < size) return {0, 0};
  char32_t code_point = lead & (0x3F >> (size - 1));
  for (int i = 1; i < size; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return {i, 0};
    code_point = (code_point << 6) | (bytes[i] & 0x3F);
  }
  for (int code = 0x80; code < 0x100; ++code) {
    if (cp437_to_unicode(static_cast<uint8_t>(code)) == code_point) return {size, static_cast<uint16_t>(code)};
  }
  return {size, 0};
}

}  // namespace

decoded_key decode_terminal_key(const uint8_t* bytes, int length, bool more_may_come) {
  if (length <= 0) return {0, 0};
  const uint8_t first = bytes[0];
  if (first == esc) {
    if (length == 1) return more_may_come ? decoded_key{0, 0} : decoded_key{1, bios_key_esc};
    decoded_key sequence{1, bios_key_esc};
    if (bytes[1] == '[') {
      sequence = decode_csi(bytes, length);
    } else if (bytes[1] == 'O') {
      sequence = length < 3 ? decoded_key{0, 0} : decoded_key{3, key_for_final_letter(bytes[2])};
    }
    if (sequence.consumed == 0 && !more_may_come) return {1, bios_key_esc};
    return sequence;
  }
  if (first == 0x7F) return {1, bios_key_backspace};
  if (first >= 0x80) return decode_utf8(bytes, length);
  return {1, bios_key_for_character(first)};
}
