// A disk that fills while the merge writes: the run stops with "Disk full!"
// and the old and new files are left as they were, for a rerun.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "msgfile/merge.h"
#include "platform/dos/host_calls.h"
#include "tests/common/host_calls_guard.h"
#include "tests/common/table.h"
#include "tests/msgfile/msg_fixture.h"

using msgfile_testing::drive_c_folder;
using msgfile_testing::stop_message_of;
using testing_support::for_each_row;

namespace {

// Bytes that the output may still take before the disk is full.
int64_t room_left = 0;

ssize_t write_until_full(int fd, const void* buffer, size_t count, off_t offset) {
  if (room_left <= 0) {
    errno = ENOSPC;
    return -1;
  }
  const size_t taken = count < static_cast<size_t>(room_left) ? count : static_cast<size_t>(room_left);
  room_left -= static_cast<int64_t>(taken);
  return dos_real_calls.pwrite(fd, buffer, taken, offset);
}

std::string pair_file(const char* text, int options) {
  std::string file = "LANGUAGE {English/ANSI},{Deutsch/ANSI}\r\n";
  for (int i = 0; i < options; ++i) {
    file += "; option " + std::to_string(i) + "\r\nO" + std::to_string(i) + " {" + text + " ~} " +
            std::to_string(i) + "\r\nsecond line},{" + text + "}\r\n";
  }
  return file;
}

class FullDisk : public ::testing::Test {
 protected:
  drive_c_folder folder_;
};

struct room_row {
  int64_t input;  // bytes the disk takes
  int options;
  const char* language;
};

TEST_F(FullDisk, StopsAndLeavesOldAndNewAlone) {
  const room_row rows[] = {
      {0, 40, nullptr},     // the first block of the output
      {5000, 400, "English/ANSI"},  // in the middle of the version texts
      {100, 2, nullptr},    // everything fits the buffer: only the close finds out
  };
  for_each_row(rows, [&](const room_row& row) {
    const std::string old_file = pair_file("old text", row.options);
    const std::string new_file = pair_file("new text", row.options + 1);
    folder_.put("OLD.MSG", old_file);
    folder_.put("NEW.MSG", new_file);
    room_left = row.input;
    std::string message;
    {
      testing_support::host_calls_guard disk_fills_up;
      dos_calls.pwrite = write_until_full;
      message = stop_message_of([&] { merge_text_blocks("C:\\OLD.MSG", "C:\\NEW.MSG", "C:\\OUT.MSG", row.language); });
    }
    EXPECT_EQ(message, "Disk full!");
    EXPECT_EQ(folder_.get("OLD.MSG"), old_file);
    EXPECT_EQ(folder_.get("NEW.MSG"), new_file);
    EXPECT_LE(static_cast<int64_t>(folder_.get("OUT.MSG").size()), row.input);
  });
}

TEST_F(FullDisk, AShortCopyAfterTheMarkerIsAFullDiskToo) {
  const std::string old_file = "END_UPD\r\nLEVEL {" + std::string(20000, 'o') + "}\r\n";
  folder_.put("OLD.MSG", old_file);
  folder_.put("NEW.MSG", "END_UPD\r\nLEVEL {n}\r\n");
  room_left = 10000;
  {
    testing_support::host_calls_guard disk_fills_up;
    dos_calls.pwrite = write_until_full;
    EXPECT_EQ(stop_message_of([] { merge_text_blocks("C:\\OLD.MSG", "C:\\NEW.MSG", "C:\\OUT.MSG", nullptr); }),
              "Disk full!");
  }
  EXPECT_EQ(folder_.get("OLD.MSG"), old_file);
}

// mergemsg in a child process under a file size limit, as `ulimit -f` sets one.
TEST_F(FullDisk, MergemsgUnderAFileSizeLimit) {
  const std::string old_file = pair_file("old text", 300);
  const std::string new_file = pair_file("new text", 300);
  folder_.put("OLD.MSG", old_file);
  folder_.put("NEW.MSG", new_file);
  const auto run = msgfile_testing::run_mergemsg({"C:\\OLD.MSG", "C:\\NEW.MSG", "C:\\OUT.MSG", "English/ANSI"}, 8192);
  EXPECT_EQ(run.exit_status, 70) << run.output;
  EXPECT_NE(run.output.find("Disk full!"), std::string::npos) << run.output;
  EXPECT_EQ(folder_.get("OLD.MSG"), old_file);
  EXPECT_EQ(folder_.get("NEW.MSG"), new_file);
  EXPECT_EQ(folder_.get("OUT.MSG").size(), 8192u);
}

}  // namespace
