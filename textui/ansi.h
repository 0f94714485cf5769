// ANSI escape sequences in the screen output: while escape interpretation is on,
// the character output hands an ESC and everything after it to this parser.
#pragma once

#include "textui/screen.h"

// ESC seen while idle: a sequence begins.
void ansi_begin(screen_state& state);
// The next character of a sequence (the parser is not idle).
void ansi_take(screen_state& state, uint8_t character);
