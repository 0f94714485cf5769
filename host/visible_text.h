// Lines as the console shows them, in the visible form of
// platform/ascii/visible_text.h.
#pragma once

#include <cstdio>

#include "platform/ascii/visible_text.h"  // visible_text, visible_log_text

// Writes one line to out: what format and its arguments give, made visible,
// then the line end.
void show_line(std::FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
