// The allocation wrappers, and the out-of-memory stop reached through the budget.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/fatal.h"
#include "support/mem.h"
#include "support/recovery.h"

namespace {

class Mem : public ::testing::Test {
 protected:
  void TearDown() override { mem_set_allocation_limit(mem_no_allocation_limit); }
};

TEST_F(Mem, ResizeCopiesTheSmallerSizeAndReleasesTheOldBlock) {
  char* block = static_cast<char*>(mem_resize(nullptr, 0, 400));  // a fresh block
  for (int i = 0; i < 400; ++i) block[i] = static_cast<char>(i);
  char* bigger = static_cast<char*>(mem_resize(block, 400, 800));
  for (int i = 0; i < 400; ++i) ASSERT_EQ(bigger[i], static_cast<char>(i));
  char* smaller = static_cast<char*>(mem_resize(bigger, 800, 400));
  for (int i = 0; i < 400; ++i) ASSERT_EQ(smaller[i], static_cast<char>(i));
  std::free(smaller);  // the sanitizer would report a double release or a leak
}

TEST_F(Mem, ResizeFromSizeZeroKeepsTheOldBlock) {
  char* old_block = static_cast<char*>(mem_alloc(16));
  std::strcpy(old_block, "still mine");
  void* fresh = mem_resize(old_block, 0, 32);
  EXPECT_STREQ(old_block, "still mine");  // kept on purpose: not released
  std::free(fresh);
  std::free(old_block);
}

TEST_F(Mem, StrdupAndZeroedBlocks) {
  char* empty = mem_strdup("");
  EXPECT_EQ(empty[0], '\0');
  std::free(empty);
  char* copy = mem_strdup("LNG=English");
  EXPECT_STREQ(copy, "LNG=English");
  std::free(copy);
  unsigned char* zeroed = static_cast<unsigned char*>(mem_alloc_zeroed(65535));
  for (int i = 0; i < 65535; i += 1000) ASSERT_EQ(zeroed[i], 0);
  EXPECT_EQ(zeroed[65534], 0);
  std::free(zeroed);
}

TEST_F(Mem, ExhaustionReturnsToTheRecoveryPointWith49) {
  recovery_point_scope recovery;
  mem_set_allocation_limit(100);
  void* fits = mem_alloc(60);
  try {
    mem_alloc(41);
    FAIL() << "the allocation returned";
  } catch (const recovery_return& stop) {
    EXPECT_EQ(stop.status, out_of_memory_exit_status);
  }
  EXPECT_STREQ(last_fatal_message(), "There is not enough memory to continue.");
  std::free(fits);
}

// A block holds at most 65,535 bytes: a text whose copy needs more is a request
// the heap cannot meet, not a short block that the copy would overrun.
TEST_F(Mem, StrdupOfATextTooLongForABlockIsOutOfMemory) {
  recovery_point_scope recovery;
  std::string longest(65534, 'x');
  char* copy = mem_strdup(longest.c_str());
  EXPECT_EQ(std::strlen(copy), 65534u);
  std::free(copy);
  for (size_t length : {size_t{65535}, size_t{70000}}) {
    std::string too_long(length, 'y');
    EXPECT_THROW(mem_strdup(too_long.c_str()), recovery_return) << length;
  }
}

TEST_F(Mem, ExhaustionWithoutARecoveryPointEndsWith90) {
  mem_set_allocation_limit(0);
  EXPECT_EXIT(mem_alloc(1), ::testing::ExitedWithCode(no_recovery_exit_status), "no recovery method supplied");
}

}  // namespace
