// The fatal stop: every unrecoverable error is reported once through fatal_message,
// which never returns. Two stop libraries implement it, chosen at link time:
//   screen_stops           the installer's: the catastrophe box on the screen, a line
//                          in CATASTRO.TXT, then recovery_return{70};
//   support_console_stops  tools and tests: the message on standard error, then
//                          recovery_return{70} (out of memory: {49}).
// A stop inside a stop ends the program with 80; a stop without an established
// recovery point (support/recovery.h) with 90.
#pragma once

#include <cstdint>

[[noreturn]] void fatal_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Paints the catastrophe box with the date, the time and the message, and appends
// the same line to CATASTRO.TXT (console stops: the message on standard error).
// blink: the box frame blinks (fatal_message), or not (out of memory).
void catastrophe_report(bool blink, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Fatal stops begun in this run; it only grows. The screen stops end the program
// with 80 when a stop begins while it is 1 or more. The console stops count too,
// but nothing they call can begin another stop, so they never nest: one test
// program can provoke many stops one after the other.
extern int16_t fatal_count;

// Console stops: the text of the last stop's message ("" before the first).
const char* last_fatal_message();
