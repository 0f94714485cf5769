// Texts as the console shows them: a control byte in a key name, a user ID, a
// module's output or a file would move the operator's cursor, clear the screen
// or end a line early. Each is shown as \xHH, the form the module writes into
// its action log, so the operator reads one convention everywhere.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// text with each control byte (below 0x20, and DEL) as \xHH and a backslash
// doubled where a reader would take it for the start of an escape: before a
// backslash, an "x" or a control byte.
std::string visible_text(std::string_view text);

// The action log's lines as the console shows them: the module wrote them in the
// visible form already, so only the control bytes of a damaged or foreign file
// are escaped (a backslash before one doubled) and the line ends are kept.
std::string visible_log_text(std::string_view text);

// Writes one line to out: what format and its arguments give, made visible,
// then the line end.
void show_line(std::FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
