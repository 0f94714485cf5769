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

// The same stop for a DOS call that failed with dos_error: the installer's box
// and CATASTRO.TXT show the message as it is; the console stops add the reason,
// "MESSAGE: access denied (DOS error 5)".
[[noreturn]] void fatal_dos_message(int dos_error, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Paints the catastrophe box with the date, the time and the message, and appends
// the same line to CATASTRO.TXT (console stops: the message on standard error).
// blink: the box frame blinks (fatal_message), or not (out of memory).
void catastrophe_report(bool blink, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Fatal stops begun in this run; it only grows. The screen stops end the program
// with 80 when a stop begins while it is 1 or more. The console stops count too,
// but nothing they call can begin another stop, so they never nest: one test
// program can provoke many stops one after the other.
extern int16_t fatal_count;

// Console stops: the text of the last stop's message ("" before the first),
// with its reason, without the program's name.
const char* last_fatal_message();

// Console stops: the program's name, written with ": " before every message
// on standard error (a tool names itself; tests leave it unset).
void name_program_in_stops(const char* program_name);
