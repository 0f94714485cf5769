// The input's block: what it keeps of its end when it reads on, and reads
// after seeks behind it.
#include "msgfile/stream.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/msgfile/msg_fixture.h"

using msgfile_testing::drive_c_folder;

namespace {

class InputBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int32_t i = 0; i < file_length; ++i) bytes_ += static_cast<char>('a' + i % 23);
    folder_.put("BYTES.MSG", bytes_);
    file_.reset(dos_fopen("C:\\BYTES.MSG", "rb"));
    ASSERT_NE(file_, nullptr);
    attach_input(&input_, file_.get());
  }

  // Reads up to offset one byte at a time, each one checked.
  void read_to(int32_t offset) {
    while (input_tell(&input_) < offset) {
      const int32_t at = input_tell(&input_);
      ASSERT_EQ(input_getc(&input_), static_cast<unsigned char>(bytes_[static_cast<size_t>(at)])) << at;
    }
  }

  static constexpr int32_t file_length = 3 * stream_block_size;
  drive_c_folder folder_;
  std::string bytes_;
  dos_file_handle file_;
  message_input input_;
};

TEST_F(InputBlocks, AReadOnKeepsTheEndFromWhereTheReaderMayComeBack) {
  struct row {
    int32_t keep_from;   // set before the block's end is reached
    int32_t kept_bytes;  // of the first block at the read after it
  };
  const row rows[] = {
      {stream_block_size - 100, 100},                    // the start of a short option
      {stream_block_size - stream_lookbehind - 5000, stream_lookbehind},  // a long one: no more than before
      {stream_block_size, 0},                            // an option that starts with the next block
  };
  for (const row& r : rows) {
    attach_input(&input_, file_.get());
    read_to(r.keep_from);
    input_keep_from(&input_, r.keep_from);
    read_to(stream_block_size + 10);
    EXPECT_EQ(input_.block_start, stream_block_size - r.kept_bytes) << r.keep_from;
  }
}

TEST_F(InputBlocks, SeeksBehindWhatWasKeptReadTheFileAgain) {
  read_to(1000);
  input_keep_from(&input_, 1000);
  read_to(2 * stream_block_size + 50);
  for (const int32_t offset : {0, 999, 1000, stream_block_size - 1, 2 * stream_block_size + 49, file_length - 1}) {
    input_seek(&input_, offset);
    EXPECT_EQ(input_getc(&input_), static_cast<unsigned char>(bytes_[static_cast<size_t>(offset)])) << offset;
  }
  input_seek(&input_, file_length);
  EXPECT_EQ(input_getc(&input_), -1);  // the end of the file
}

}  // namespace
