// Free space as function 36h reports it, and the clock.
#include <cerrno>
#include <string>

#include "tests/common/table.h"
#include "tests/dos/dos_fixture.h"

using testing_support::for_each_row;

namespace {

// Checks the numbers that DOS programs get for free disk space and for date and time. Environment
// variables, set before each call, replace the host's real values with fixed ones, so exact
// results can be compared. One test replaces the host's statvfs call instead, to make the query
// fail.
class DosSpace : public testing_support::dos_fixture {};

// The first factor is widened so that the whole product is computed in 64 bits.
uint64_t product(const dos_free_space& space) {
  return uint64_t{space.available_clusters} * space.sectors_per_cluster * space.bytes_per_sector;
}

TEST_F(DosSpace, AFixedAmountIsReportedWithinTheDosCaps) {
  struct row {
    std::string input;  // DOS_FREE_C
    uint64_t reported;
    uint16_t sectors_per_cluster;
  };
  // 33554432 bytes are 65,536 sectors, one more than 65,535 clusters can hold, so the cluster
  // doubles to 2 sectors and 32,768 clusters are reported. 33554944 adds one sector, half a
  // cluster, which is dropped. The cap is 65,535 * 64 * 512 = 2147450880.
  const row rows[] = {
      {"2048000", 2048000, 1},
      {"0", 0, 1},
      {"1000", 512, 1},  // whole sectors only
      {"33553920", 33553920, 1},  // 65,535 clusters of one sector
      {"33554432", 33554432, 2},
      {"33554944", 33554432, 2},  // whole clusters only
      {"2147450880", 2147450880, 64},  // 0x7FFF8000, the largest DOS reports
      {"5000000000", 2147450880, 64},
  };
  for_each_row(rows, [](const row& r) {
    setenv("DOS_FREE_C", r.input.c_str(), 1);
    dos_free_space space;
    ASSERT_TRUE(dos_get_free_space(3, &space));
    EXPECT_EQ(space.bytes_per_sector, 512);
    EXPECT_EQ(space.sectors_per_cluster, r.sectors_per_cluster);
    EXPECT_EQ(product(space), r.reported);
    EXPECT_LE(product(space), 0x7FFF8000u);
  });
}

TEST_F(DosSpace, TheHostDiskIsReportedForTheCurrentDriveAndAMissingDriveIsMarked) {
  dos_free_space space;
  // Drive 0 stands for the current drive; 3 is C:.
  ASSERT_TRUE(dos_get_free_space(0, &space));
  EXPECT_LE(space.sectors_per_cluster, 64);
  EXPECT_LE(space.available_clusters, space.total_clusters);
  EXPECT_FALSE(dos_get_free_space(17, &space));
  // A drive that is not mapped is marked by 0xFFFF in this field, besides the false result.
  EXPECT_EQ(space.sectors_per_cluster, 0xFFFF);
}

TEST_F(DosSpace, AFailingStatvfsFailsTheCall) {
  dos_calls.statvfs = [](const char*, struct statvfs*) {
    errno = ENOSYS;
    return -1;
  };
  dos_free_space space;
  EXPECT_FALSE(dos_get_free_space(3, &space));
}

TEST_F(DosSpace, TheClockCanBeFixed) {
  setenv("DOS_CLOCK", "1994-01-05 14:03:58", 1);
  dos_date date;
  dos_time time;
  dos_get_date(&date);
  dos_get_time(&time);
  EXPECT_EQ(date.year, 1994);
  EXPECT_EQ(date.month, 1);
  EXPECT_EQ(date.day, 5);
  // Days of the week count from Sunday as 0.
  EXPECT_EQ(date.day_of_week, 3);  // a Wednesday
  EXPECT_EQ(time.hour, 14);
  EXPECT_EQ(time.minute, 3);
  EXPECT_EQ(time.second, 58);
}

}  // namespace
