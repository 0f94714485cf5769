// What the terminal back end prints below the final screen about the keys a
// program left in the BIOS keyboard buffer. On the PC the command interpreter
// reads them as if typed, so whole command lines are told as the commands it
// would now run in the folder they were meant for, with the shell line that
// runs them here; other keys are listed in key-script notation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// keys: the key words left, oldest first; folder: the host folder they were
// meant for ("" when unknown). Lines end in CR LF; "" when no key is left.
std::string keys_left_words(const std::vector<uint16_t>& keys, const std::string& folder);
