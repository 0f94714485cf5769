// Code page 437, the PC's character set, as Unicode: the glyph the screen shows
// for each character code, and the character code of a glyph.
#pragma once

#include <cstdint>

// The code point of the glyph that the PC shows for a character code. The
// table is one to one: 0x00 is U+0000 (the PC shows it blank), 0xFF the
// no-break space U+00A0, the control codes have their glyphs (0x01 is U+263A).
char32_t cp437_to_unicode(uint8_t code);

// The character code whose glyph is code_point, or -1 when code page 437 has
// no such glyph.
int cp437_from_unicode(char32_t code_point);

constexpr int utf8_glyph_capacity = 3;  // every code page 437 glyph lies below U+10000

// Writes the UTF-8 bytes of a code point below U+10000 to out; returns how many.
int utf8_encode(char32_t code_point, char* out);
// The glyph the screen shows for a code, as UTF-8 (0x00 as a blank).
int cp437_glyph_utf8(uint8_t code, char* out);
