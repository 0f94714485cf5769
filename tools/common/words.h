// The words of a line of a description or design file, split at white space.
#pragma once

#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream stream(line);
  std::string word;
  while (stream >> word) words.push_back(word);
  return words;
}
