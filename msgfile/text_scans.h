// The scans of version texts, built once for each instruction set a processor
// may have (scan_isa.h), and the one set that the calls of scanner.h use.
#pragma once

#include <cstdint>

#include "msgfile/stream.h"

// What a set does, as scanner.h says of read_body, read_body_up_to, write_body
// and copy_version; skip_body is read_body without a destination.
struct text_scans {
  const char* name;  // "avx512", "avx2", "sse2" or "portable", for the tests
  bool (*skip_body)(message_input* file);
  bool (*read_body_up_to)(message_input* file, char* destination, int limit);
  void (*write_body)(message_output* out);
  void (*copy_version)(message_input* file, int32_t offset, message_output* out);
};

// Each set, defined by its build of version_copy.cpp; only the plain C++ one
// where the processor is no x86-64 or the build asks for QELVO_PORTABLE_SCANS.
namespace portable_scans {
extern const text_scans scans;
}
namespace sse2_scans {
extern const text_scans scans;
}
namespace avx2_scans {
extern const text_scans scans;
}
namespace avx512_scans {
extern const text_scans scans;
}

// The widest set that this processor has and this build holds, chosen once.
const text_scans& scans_in_use();
