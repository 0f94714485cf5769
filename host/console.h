// The host's console and its one-shot form. Either ends with the status of the
// last command it ran, as a shell does: 0 when it worked, 1 when it failed (and
// 0 when there was none).
#pragma once

#include <vector>

// Reads and runs command lines, one a line, until quit, exit or the end of the
// input. On a terminal the line can be edited and earlier lines recalled; from
// a pipe or a file lines are read as they are.
int run_console();

// Runs each of the lines given as arguments as one command line.
int run_command_arguments(const std::vector<const char*>& lines);
