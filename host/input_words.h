// The channel's input line split into words in place and joined again, as the
// host hands it to a module: blanks become NULs between the words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Splits line in place (every blank, TAB included, becomes a NUL) and returns
// the word count; length receives the line's length for the later rejoin.
int16_t split_input(char* line, size_t& length);

// Turns the NULs within the first length bytes back into blanks.
void rejoin_input(char* line, size_t length);

// The words of a split line, in order.
std::vector<std::string> input_words(const char* line, size_t length);
