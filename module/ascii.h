// Letter case as the module knows it: ASCII only, codes 128 to 255 stay as they are.
#pragma once

inline void upper_case_in_place(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
  }
}
