// Formatted text in four rotating buffers, and the stop on oversize.
#include <gtest/gtest.h>

#include <string>

#include "support/fatal.h"
#include "support/recovery.h"
#include "support/spr.h"

namespace {

TEST(Spr, FiveCallsReuseTheFirstBuffer) {
  char* results[5];
  for (int i = 0; i < 5; ++i) results[i] = spr("Copying %s %d", "DISK.ZIP", i);
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) EXPECT_NE(results[i], results[j]);
  }
  EXPECT_EQ(results[4], results[0]);
  EXPECT_STREQ(results[4], "Copying DISK.ZIP 4");
  EXPECT_STREQ(results[3], "Copying DISK.ZIP 3");
}

TEST(Spr, AResultOf119CharactersIsReturnedAnd120StopTheRun) {
  std::string longest(119, 'x');
  EXPECT_EQ(std::string(spr("%s", longest.c_str())), longest);
  recovery_point_scope recovery;
  std::string too_long(120, 'y');
  EXPECT_THROW(spr("%s", too_long.c_str()), recovery_return);
  EXPECT_EQ(std::string(last_fatal_message()), "SPR OVERSIZE: \"" + too_long + "\"");
  // Far beyond the buffers: nothing is overrun (the sanitizer watches).
  std::string huge(5000, 'z');
  EXPECT_THROW(spr("%s%s", huge.c_str(), huge.c_str()), recovery_return);
}

}  // namespace
