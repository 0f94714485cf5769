// The host's global command handlers: they look at the current channel's split
// input line and return nonzero when the command was theirs.
#pragma once

#include <cstdint>

extern "C" {
// "/GO PAGE": moves the channel's user to menu page PAGE.
int16_t go_page_command(void);
// "/WHERE": tells the user the page they are on.
int16_t where_command(void);
}
