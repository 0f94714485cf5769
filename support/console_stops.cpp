// The stops of the tools and the tests: the message goes to standard error, and the
// run returns to the recovery point with 70 (out of memory: 49).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos/dos.h"

#include "support/fatal.h"
#include "support/mem.h"
#include "support/recovery.h"

namespace {

// Messages are kept whole up to this length for last_fatal_message; longer ones
// are cut there.
constexpr size_t message_capacity = 1024;

struct console_stop_state {
  char last_message[message_capacity] = "";  // for last_fatal_message
  const char* program_name = nullptr;        // before every message; null: none
};
console_stop_state state;

[[noreturn]] void return_to_recovery_point(int16_t status) {
  if (!recovery_point_established) {
    std::fputs("\n\nUnexpected exit, no recovery method supplied...\n", stderr);
    std::exit(no_recovery_exit_status);
  }
  throw recovery_return{status};
}

// reason, when there is one, follows the message after ": ".
void report(const char* reason, const char* format, va_list arguments) {
  std::vsnprintf(state.last_message, sizeof state.last_message, format, arguments);
  if (reason != nullptr) {
    const std::string with_reason = std::string(state.last_message) + ": " + reason;
    std::snprintf(state.last_message, sizeof state.last_message, "%s", with_reason.c_str());
  }
  if (state.program_name != nullptr) std::fprintf(stderr, "%s: ", state.program_name);
  std::fprintf(stderr, "%s\n", state.last_message);
}

}  // namespace

const char* last_fatal_message() { return state.last_message; }

void name_program_in_stops(const char* program_name) { state.program_name = program_name; }

void catastrophe_report(bool, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  report(nullptr, format, arguments);
  va_end(arguments);
}

// Nothing a console stop calls can begin another stop, so there is no nested stop
// here: each stop counts and returns, and one test program can provoke many.
void fatal_message(const char* format, ...) {
  ++fatal_count;
  va_list arguments;
  va_start(arguments, format);
  report(nullptr, format, arguments);
  va_end(arguments);
  return_to_recovery_point(fatal_exit_status);
}

void fatal_dos_message(int dos_error, const char* format, ...) {
  ++fatal_count;
  va_list arguments;
  va_start(arguments, format);
  report(dos_error_reason(dos_error).c_str(), format, arguments);
  va_end(arguments);
  return_to_recovery_point(fatal_exit_status);
}

void out_of_memory_stop() {
  ++fatal_count;
  catastrophe_report(false, "There is not enough memory to continue.");
  return_to_recovery_point(out_of_memory_exit_status);
}
