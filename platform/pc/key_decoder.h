// Terminal key strings to BIOS key words, as a pure function over the bytes
// received so far: xterm, tmux and the Linux console, CSI and SS3 forms.
#pragma once

#include <cstdint>

struct decoded_key {
  int consumed;   // bytes used; 0 when more bytes are needed to decide
  uint16_t key;   // the BIOS key word; 0 when the bytes make no key (skipped)
};

// Decodes the first key of bytes[0..length). With more_may_come false (the
// escape wait ran out), a lone or unfinished ESC is the ESC key itself.
decoded_key decode_terminal_key(const uint8_t* bytes, int length, bool more_may_come);
