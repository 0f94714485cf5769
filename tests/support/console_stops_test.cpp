// The console stops of tools and tests: the message on standard error and the
// status thrown to the recovery point.
#include <gtest/gtest.h>

#include "platform/dos/dos.h"
#include "support/fatal.h"
#include "support/recovery.h"

namespace {

TEST(ConsoleStops, FatalMessagePrintsAndReturns70) {
  recovery_point_scope recovery;
  int16_t count_before = fatal_count;
  testing::internal::CaptureStderr();
  try {
    fatal_message("UNABLE TO READ \"%s\"!", "A:\\DISK1.ZIP");
  } catch (const recovery_return& stop) {
    EXPECT_EQ(stop.status, fatal_exit_status);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "UNABLE TO READ \"A:\\DISK1.ZIP\"!\n");
  EXPECT_STREQ(last_fatal_message(), "UNABLE TO READ \"A:\\DISK1.ZIP\"!");
  EXPECT_EQ(fatal_count, count_before + 1);
  // One stop after another, each returning: the second is no nested stop.
  EXPECT_THROW(fatal_message("again"), recovery_return);
}

// A tool names itself before every message; a stop on a DOS call says why after it.
TEST(ConsoleStops, AToolIsNamedAndADosFailureHasItsReason) {
  recovery_point_scope recovery;
  name_program_in_stops("mergemsg");
  testing::internal::CaptureStderr();
  EXPECT_THROW(fatal_dos_message(dos_error_path_not_found, "Can't open %s for output!", "NODIR\\OUT.MSG"),
               recovery_return);
  EXPECT_THROW(fatal_message("Disk full!"), recovery_return);
  name_program_in_stops(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "mergemsg: Can't open NODIR\\OUT.MSG for output!: path not found (DOS error 3)\n"
            "mergemsg: Disk full!\n");
  EXPECT_STREQ(last_fatal_message(), "Disk full!");
  EXPECT_EQ(dos_error_reason(0x42), "DOS error 66");
}

TEST(ConsoleStops, RecoveryScopesNest) {
  EXPECT_FALSE(recovery_point_established);
  {
    recovery_point_scope outer;
    {
      recovery_point_scope inner;
    }
    EXPECT_TRUE(recovery_point_established);
  }
  EXPECT_FALSE(recovery_point_established);
}

TEST(ConsoleStops, NoRecoveryPointEndsWith90) {
  EXPECT_EXIT(fatal_message("Disk full!"), ::testing::ExitedWithCode(no_recovery_exit_status),
              "Unexpected exit, no recovery method supplied");
}

}  // namespace
