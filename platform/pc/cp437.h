// Code page 437 glyphs as Unicode, and their UTF-8 form.
#pragma once

#include <cstdint>

constexpr int utf8_glyph_capacity = 3;  // every code page 437 glyph lies below U+10000

char32_t cp437_to_unicode(uint8_t code);
// Writes the UTF-8 bytes of a code point below U+10000 to out; returns how many.
int utf8_encode(char32_t code_point, char* out);
int cp437_glyph_utf8(uint8_t code, char* out);
