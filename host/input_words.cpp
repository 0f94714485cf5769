// Splitting and rejoining the channel's input line.
#include "host/input_words.h"

namespace {

// Splits a line in place by writing NULs over its blanks. split_input must come first, because the
// other two need its length to get past those NULs.
bool is_word_break(char c) { return c == ' ' || c == '\t' || c == '\0'; }

}  // namespace

int16_t split_input(char* line, size_t& length) {
  length = 0;
  while (line[length] != '\0') ++length;
  int16_t words = 0;
  for (size_t i = 0; i < length; ++i) {
    if (is_word_break(line[i])) {
      line[i] = '\0';
    } else if (i == 0 || line[i - 1] == '\0') {
      // A word starts where a NUL or the line's start precedes it, so "/GO  main" counts two words
      // despite the double blank.
      ++words;
    }
  }
  return words;
}

void rejoin_input(char* line, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (line[i] == '\0') line[i] = ' ';
  line[length] = '\0';
}

std::vector<std::string> input_words(const char* line, size_t length) {
  std::vector<std::string> words;
  for (size_t i = 0; i < length; ++i)
    if (line[i] != '\0' && (i == 0 || line[i - 1] == '\0')) words.emplace_back(line + i);
  return words;
}
