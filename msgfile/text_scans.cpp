// The version text calls of scanner.h, made by the widest set of scans that
// the processor has, and the calls built on them.
#include "msgfile/text_scans.h"

#include <cstring>

#include "msgfile/scanner.h"

namespace {

// The sets in order of width. QELVO_WIDEST_SCANS_SSE2 and
// QELVO_WIDEST_SCANS_AVX2 hold a build to that set, for the tests that run it
// on a processor with a wider one.
enum class scan_width { sse2, avx2, avx512 };
#if defined(QELVO_WIDEST_SCANS_SSE2)
constexpr scan_width widest_built = scan_width::sse2;
#elif defined(QELVO_WIDEST_SCANS_AVX2)
constexpr scan_width widest_built = scan_width::avx2;
#else
constexpr scan_width widest_built = scan_width::avx512;
#endif

const text_scans* widest_scans() {
#if defined(QELVO_PORTABLE_SCANS) || !defined(__x86_64__)
  return &portable_scans::scans;
#else
  const bool has_avx2 =
      __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
  const bool has_avx512 = has_avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2");
  if (has_avx512 && widest_built >= scan_width::avx512) return &avx512_scans::scans;
  if (has_avx2 && widest_built >= scan_width::avx2) return &avx2_scans::scans;
  return &sse2_scans::scans;
#endif
}

}  // namespace

const text_scans& scans_in_use() {
  static const text_scans* const chosen = widest_scans();
  return *chosen;
}

bool read_body(message_input* file, char* destination) {
  if (destination == nullptr) return scans_in_use().skip_body(file);
  return read_body_up_to(file, destination, static_cast<int>(scanner.body_size) - 1);
}

bool read_body_up_to(message_input* file, char* destination, int limit) {
  return scans_in_use().read_body_up_to(file, destination, limit);
}

void write_body(message_output* out) { scans_in_use().write_body(out); }

void copy_version(message_input* file, int32_t offset, message_output* out) {
  scans_in_use().copy_version(file, offset, out);
}

void load_version(message_input* file, int32_t offset) {
  input_seek(file, offset);
  read_body(file, scanner.body_buffer);
}

void load_first_version(message_input* file) {
  const int32_t resume = input_tell(file);
  load_version(file, scanner.version_list[0]);
  input_seek(file, resume);
}

void write_text(message_output* out, const char* text) { output_write(out, text, std::strlen(text)); }
