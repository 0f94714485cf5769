// Formatted text in four rotating 120-byte buffers: a result stays valid until four
// further calls. A result of 120 characters or more stops the run with
// "SPR OVERSIZE: ..." without overrunning anything.
#pragma once

constexpr int spr_buffer_count = 4;
constexpr int spr_buffer_size = 120;

char* spr(const char* format, ...) __attribute__((format(printf, 1, 2)));
