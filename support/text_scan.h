// The sequential text-file reader: every file matching a pattern, line by line, one
// step per tfsrdl call; and the unique-name maker for work files.
#pragma once

#include <cstdint>

// A line is read in pieces of at most this many characters.
constexpr int text_scan_line_length = 128;

// The reader's states, as tfsrdl returns them.
constexpr int16_t text_scan_idle = 0;          // no scan, or no more files
constexpr int16_t text_scan_begun = 1;         // first match found, not yet reported
constexpr int16_t text_scan_file_found = 2;    // a match reported, about to be opened
constexpr int16_t text_scan_line_ready = 3;    // text_scan_line holds the current line
constexpr int16_t text_scan_file_ended = 4;    // the file ended and was closed

extern char text_scan_line[text_scan_line_length + 1];
extern const char* text_scan_value;  // set by text_scan_key: the value after the key, or null

// Number of matching normal files (0 when none).
int16_t text_scan_begin(const char* pattern);
// "text file scan, read line": one step of the reader; returns the new state.
// A file that cannot be read on to its end stops the run.
int16_t tfsrdl();
// 1 when the current line begins with the key (regardless of case) and a value
// that is not empty follows it.
int text_scan_key(const char* key);
void text_scan_end();

// Replaces the "*" of the template (a file name, with drive and folder if wanted)
// in place by the lowest zero-padded number that names no existing entry; the
// buffer must have room for the digits. Stops the run when every number is taken.
char* make_unique_name(char* name_template);
