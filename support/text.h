// Small text helpers shared by the installer's driver, the merge, the text-file
// reader and the field editor. Texts are NUL-terminated; letter case is ASCII only.
#pragma once

#include <cstdint>

#include "platform/ascii/ascii.h"  // letter case, white space and Ctrl-Z

int same_text_nocase(const char* a, const char* b);
int starts_with_nocase(const char* prefix, const char* text);
int ends_with_nocase(const char* text, const char* suffix);

// First character that is not a space (TAB stops it), and first space or the end.
const char* skip_blanks(const char* text);
char* skip_blanks(char* text);
const char* skip_to_blank(const char* text);

// Offset of the first occurrence of c, or -1.
int char_offset(const char* text, char c);

// Length without trailing white space and Ctrl-Z.
int trimmed_length(const char* text);
// Cuts trailing white space and Ctrl-Z in place; returns how many were cut.
int trim_trailing(char* text);

int all_digits(const char* text);

// Copies at most size - 1 characters and fills the rest of the size bytes with
// NUL; size 0 or less writes nothing.
char* bounded_copy(char* destination, const char* source, int16_t size);

// Appends spaces up to size - 1 characters; a longer text is left unchanged.
void pad_with_spaces(char* text, int16_t size);

// Validator of a Yes/No field: Y sets "Yes", N sets "No", any other key toggles.
// Always 0, so the field editor never stores the key itself.
int yes_no_key_filter(int key, char* field_text);
