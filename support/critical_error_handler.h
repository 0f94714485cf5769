// The installer's critical disk error handler: a box that asks Abort, Retry or
// Ignore, with the screen put back afterwards (library screen_stops).
#pragma once

#include "platform/dos/dos.h"

// Makes critical_error_handler the DOS critical-error handler (function 25h, 24h).
void install_critical_error_handler();

// Called by DOS in the middle of a file operation; answers 0 ignore, 1 retry or
// 2 abort.
int critical_error_handler(const dos_critical_error& error);
