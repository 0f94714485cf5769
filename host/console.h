// The host's console: command lines read one a line from standard input.
#pragma once

// Reads and runs command lines until quit, exit or the end of the input.
bool run_console();
