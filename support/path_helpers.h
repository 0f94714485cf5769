// Path and text helpers of the installer.
#pragma once

#include <cstdint>

// The part of the path after its last backslash; with none, after its last colon;
// with neither, the whole text. A position inside the caller's text.
const char* file_name_part(const char* path);
char* file_name_part(char* path);

// The first characters of file_name_part(path) up to its first dot, at most 8, in
// one static buffer that each call overwrites.
const char* base_name(const char* path);

// The number in decimal ("%ld"), in the next of four static buffers used in turn.
const char* long_text(int32_t number);

// The offset in the text just past the first place where the pattern matches, or
// 0. Letter case is ignored; a "-" in the pattern takes a run of one or more
// characters that are not letters or digits.
int find_pattern(const char* pattern, const char* text);
