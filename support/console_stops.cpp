// The stops of the tools and the tests: the message goes to standard error, and the
// run returns to the recovery point with 70 (out of memory: 49).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "support/fatal.h"
#include "support/mem.h"
#include "support/recovery.h"

namespace {

// Messages are kept whole up to this length for last_fatal_message; longer ones
// are cut there.
constexpr size_t message_capacity = 1024;

struct console_stop_state {
  char last_message[message_capacity] = "";  // for last_fatal_message
};
console_stop_state state;

[[noreturn]] void return_to_recovery_point(int16_t status) {
  if (!recovery_point_established) {
    std::fputs("\n\nUnexpected exit, no recovery method supplied...\n", stderr);
    std::exit(no_recovery_exit_status);
  }
  throw recovery_return{status};
}

void report(const char* format, va_list arguments) {
  std::vsnprintf(state.last_message, sizeof state.last_message, format, arguments);
  std::fprintf(stderr, "%s\n", state.last_message);
}

}  // namespace

const char* last_fatal_message() { return state.last_message; }

void catastrophe_report(bool, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  report(format, arguments);
  va_end(arguments);
}

// Nothing a console stop calls can begin another stop, so there is no nested stop
// here: each stop counts and returns, and one test program can provoke many.
void fatal_message(const char* format, ...) {
  ++fatal_count;
  va_list arguments;
  va_start(arguments, format);
  report(format, arguments);
  va_end(arguments);
  return_to_recovery_point(fatal_exit_status);
}

void out_of_memory_stop() {
  ++fatal_count;
  catastrophe_report(false, "There is not enough memory to continue.");
  return_to_recovery_point(out_of_memory_exit_status);
}
