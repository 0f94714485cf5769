// Each test program of the scanning tests runs the set of scans it is built
// for, so that every set is held to the same results where the processor has it.
#include <gtest/gtest.h>

#include <string>

#include "msgfile/text_scans.h"

namespace {

// The set that this processor gives a build with every set in it.
std::string widest_set_of_this_processor() {
#if defined(__x86_64__)
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi") || !__builtin_cpu_supports("popcnt")) return "sse2";
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) return "avx512";
  return "avx2";
#else
  return "portable";
#endif
}

TEST(ScansInUse, AreTheSetThisProgramIsFor) {
  const std::string expected = QELVO_EXPECTED_SCANS;
  EXPECT_EQ(scans_in_use().name, expected == "widest" ? widest_set_of_this_processor() : expected);
}

}  // namespace
