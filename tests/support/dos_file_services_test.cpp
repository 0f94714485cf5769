// fnd1st / fndnxt on the caller's block, and free bytes.
#include <string>

#include "support/dos_file_services.h"
#include "tests/dos/dos_fixture.h"

using testing_support::write_file;

namespace {

// Runs file searches and free-space queries on the fixture's folders. Each search keeps its place
// in the caller's block, so several can be open at once, and the DOS transfer area must be the
// same before and after them.
class SupportFind : public testing_support::dos_fixture {};

TEST_F(SupportFind, SearchesLeaveTheTransferAreaAsItWas) {
  write_file(c_drive() / "QUORVANE.MSG", "1234");
  write_file(c_drive() / "A.ZIP", "a");
  write_file(c_drive() / "B.ZIP", "b");
  write_file(c_drive() / "SUB" / "C.ZIP", "c");
  write_file(c_drive() / "SUB" / "D.ZIP", "d");
  void* area_before = dos_get_transfer_area();
  dos_find_block block;
  ASSERT_EQ(fnd1st(&block, "quorvane.msg", 0), 1);
  EXPECT_STREQ(block.name, "QUORVANE.MSG");
  EXPECT_EQ(uint32_t{block.size}, 4u);
  EXPECT_EQ(fnd1st(&block, "MISSING.TXT", 0), 0);
  EXPECT_EQ(dos_get_transfer_area(), area_before);

  // Two searches advance in turn. If they shared their state, the second fnd1st would make fndnxt
  // on the first return a file from SUB.
  dos_find_block here, there;
  ASSERT_EQ(fnd1st(&here, "*.ZIP", 0), 1);
  ASSERT_EQ(fnd1st(&there, "SUB\\*.ZIP", 0), 1);
  ASSERT_EQ(fndnxt(&here), 1);
  ASSERT_EQ(fndnxt(&there), 1);
  EXPECT_STREQ(here.name, "B.ZIP");
  EXPECT_STREQ(there.name, "D.ZIP");
  EXPECT_EQ(fndnxt(&here), 0);
  EXPECT_EQ(dos_get_transfer_area(), area_before);
}

TEST_F(SupportFind, FreeBytesAreTheProductOfTheDosFigures) {
  setenv("DOS_FREE_C", "2048000", 1);  // 1000 clusters of 4 sectors of 512 bytes
  EXPECT_EQ(disk_free_bytes(3), 2048000u);
  // Drive 0 is the current drive, here C, which is also number 3.
  EXPECT_EQ(disk_free_bytes(0), 2048000u);
  setenv("DOS_FREE_C", "9000000000", 1);
  // 9,000,000,000 does not fit 32 bits. The result stays at 65,535 times 32,768 instead of
  // wrapping round.
  EXPECT_EQ(disk_free_bytes(3), 0x7FFF8000u);
}

}  // namespace
