// The system's character rules, for every program but the module: letter case
// is ASCII only (codes 128 to 255 stay as they are), white space is space, TAB,
// LF, VT, FF and CR, and Ctrl-Z ends a DOS text file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr char ctrl_z = 0x1A;  // DOS end-of-file mark

inline char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string upper_ascii(std::string text) {
  for (char& c : text) c = upper_ascii(c);
  return text;
}
inline std::string lower_ascii(std::string text) {
  for (char& c : text) c = lower_ascii(c);
  return text;
}

inline bool same_text_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  }
  return true;
}
inline bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && same_text_ignoring_case(text.substr(0, prefix.size()), prefix);
}
inline bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && same_text_ignoring_case(text.substr(text.size() - suffix.size()), suffix);
}

// An ASCII letter or digit, with int for a scanner's end-of-file value too.
inline bool is_ascii_letter_or_digit(int c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// One bit test, as the scanners ask it of every character.
inline bool is_white_space(char c) {
  constexpr uint64_t blanks = (uint64_t{1} << ' ') | (uint64_t{1} << '\t') | (uint64_t{1} << '\n') |
                              (uint64_t{1} << '\v') | (uint64_t{1} << '\f') | (uint64_t{1} << '\r');
  const auto code = static_cast<unsigned char>(c);
  return code <= ' ' && ((blanks >> code) & 1) != 0;
}

// White space, or the Ctrl-Z that DOS editors end a file with: what a value
// read from a DOS file loses at its end.
inline bool is_trailing_blank(char c) { return is_white_space(c) || c == ctrl_z; }
