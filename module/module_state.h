// The module's one state instance, shared by every channel. Private to the
// library: nothing here is exported.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/host.h"

// Size of the buffers that receive a copied value: 15 characters and the NUL.
inline constexpr int16_t value_buffer_size = 16;

struct module_state {
  module_record record;           // registered with the host at init; the host calls through it
  host_message_file* message_file;  // the compiled message file; null while it is not open
  int16_t log_enabled;            // 1 = action lines are written; any other value = no logging
  char* log_file_name;            // the action log's name from option 2, owned by the host

  // The working copy of the text _GETARGVALUE searches. It only grows and is never
  // released. The capacity is a size_t so that no text length can wrap it.
  char* scratch_buffer;
  std::size_t scratch_capacity;

  // Working values of one _MR_EXEC call; none carries meaning into the next call.
  char value_buffer[value_buffer_size];  // value of IV=, SC=, KG=, KT= and KK=
  char page_buffer[value_buffer_size];   // value of GO=
};

// Zero at load, as the host expects of a freshly loaded module.
extern module_state qelvo;
