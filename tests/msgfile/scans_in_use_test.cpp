// Each test program of the scanning tests runs the set of scans it is built
// for, where the processor has it, so that every set is held to the same
// results; where it lacks the set, the widest one below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "msgfile/text_scans.h"

namespace {

// The sets from the narrowest.
const std::string sets_by_width[] = {"portable", "sse2", "avx2", "avx512"};

int width_of(const std::string& set) {
  return static_cast<int>(std::find(std::begin(sets_by_width), std::end(sets_by_width), set) - std::begin(sets_by_width));
}

// The widest set that this processor has.
std::string widest_set_of_this_processor() {
#if defined(__x86_64__)
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi") || !__builtin_cpu_supports("popcnt")) return "sse2";
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2")) {
    return "avx512";
  }
  return "avx2";
#else
  return "portable";
#endif
}

TEST(ScansInUse, AreTheSetThisProgramIsFor) {
  const std::string built_for = QELVO_EXPECTED_SCANS;  // "widest" for every set
  const std::string widest = widest_set_of_this_processor();
  const std::string expected =
      built_for == "widest" || width_of(widest) < width_of(built_for) ? widest : built_for;
  EXPECT_EQ(scans_in_use().name, expected);
}

}  // namespace
