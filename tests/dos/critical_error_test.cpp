// The critical-error hook: missing drive folders, write-protection and I/O errors
// reach the handler with what DOS passes, and its answer is obeyed.
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/dos/dos_fixture.h"

using testing_support::write_file;

namespace {

// Drives the DOS layer into host failures and checks both sides of the critical-error exchange:
// what the handler is told, and what the failed call does with its answer. The handler is a plain
// function, so it keeps its state in the file-wide record. A test sets the answer or the folder to
// make before the call and reads the recorded errors after it; SetUp gives each test a fresh
// record.
struct handler_record {
  std::vector<dos_critical_error> calls;
  int answer = dos_critical_fail;
  std::filesystem::path folder_to_make;  // made on the first call, when set
};
handler_record record;

int recording_handler(const dos_critical_error& error) {
  record.calls.push_back(error);
  if (!record.folder_to_make.empty() && record.calls.size() == 1) {
    std::filesystem::create_directories(record.folder_to_make);
    return dos_critical_retry;
  }
  return record.answer;
}

class DosCritical : public testing_support::dos_fixture {
 protected:
  // The base SetUp unsets the drive variables and clears the vector, so A: and the handler must
  // come after it. A: names a folder that is not created here.
  void SetUp() override {
    dos_fixture::SetUp();
    record = handler_record{};
    setenv("DOS_DRIVE_A", (sandbox / "floppy").c_str(), 1);
    dos_reload_settings();
    dos_set_drive(3);
    dos_set_critical_error_vector(recording_handler);
  }
};

TEST_F(DosCritical, ADriveWhoseFolderIsMissingIsNotReady) {
  EXPECT_EQ(dos_fopen("A:\\DISK1.DID", "r"), nullptr);
  EXPECT_EQ(dos_last_error(), dos_error_not_ready);
  ASSERT_EQ(record.calls.size(), 1u);
  EXPECT_EQ(record.calls[0].drive, 0);
  EXPECT_EQ(record.calls[0].error_code, dos_critical_error_not_ready);
  EXPECT_EQ(record.calls[0].status & (dos_critical_device | dos_critical_write), 0);
  EXPECT_NE(record.calls[0].device_header, nullptr);

  // The same missing folder, but making a directory is a write, so the write bit is set this time.
  EXPECT_EQ(dos_mkdir("A:\\NEW"), -1);
  ASSERT_EQ(record.calls.size(), 2u);
  EXPECT_EQ(record.calls[1].status & dos_critical_write, dos_critical_write);
}

TEST_F(DosCritical, RetrySucceedsOnceTheFolderExists) {
  record.folder_to_make = sandbox / "floppy";
  dos_file* file = dos_fopen("A:\\X.TXT", "w");
  ASSERT_NE(file, nullptr);
  dos_fclose(file);
  EXPECT_EQ(record.calls.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(sandbox / "floppy" / "X.TXT"));
}

TEST_F(DosCritical, ARefusedWriteIsWriteProtectionAndAnIoErrorAGeneralFailure) {
  {
    testing_support::host_calls_guard refused_opens;
    dos_calls.open = [](const char*, int, mode_t) {
      errno = EROFS;
      return -1;
    };
    EXPECT_EQ(dos_fopen("D:\\OUT.TXT", "w"), nullptr);
    EXPECT_EQ(dos_last_error(), dos_error_write_protect);
  }
  ASSERT_EQ(record.calls.size(), 1u);
  // Drives count from A: as 0 here, so 3 is D:; dos_set_drive counts from 1, and its 3 is C:.
  EXPECT_EQ(record.calls[0].drive, 3);
  EXPECT_EQ(record.calls[0].error_code, dos_critical_error_write_protect);
  EXPECT_EQ(record.calls[0].status & dos_critical_write, dos_critical_write);

  write_file(d_drive() / "IN.TXT", "data");
  dos_file_handle file(dos_fopen("D:\\IN.TXT", "rb"));
  ASSERT_NE(file, nullptr);
  // Replaced only after the open has succeeded, so that the first read meets the error. The
  // fixture's guard puts the real call back.
  dos_calls.pread = [](int, void*, size_t, off_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  EXPECT_EQ(dos_fgetc(file.get()), -1);
  EXPECT_TRUE(dos_ferror(file.get()));
  EXPECT_EQ(dos_last_error(), dos_error_general_failure);
  ASSERT_EQ(record.calls.size(), 2u);
  EXPECT_EQ(record.calls[1].error_code, dos_critical_error_general_failure);
  EXPECT_EQ(record.calls[1].status & dos_critical_write, 0);
}

TEST_F(DosCritical, WithoutAHandlerTheCallFails) {
  dos_set_critical_error_vector(nullptr);
  EXPECT_EQ(dos_fopen("A:\\X", "r"), nullptr);
  EXPECT_EQ(dos_last_error(), dos_error_not_ready);
  EXPECT_EQ(dos_get_critical_error_vector(), nullptr);
}

TEST_F(DosCritical, AbortEndsTheProgramWithItsStatus) {
  record.answer = dos_critical_abort;
  // EXPECT_EXIT runs the call in a child process, because the abort answer ends the process that
  // makes it.
  EXPECT_EXIT(dos_fopen("A:\\X", "r"), ::testing::ExitedWithCode(dos_critical_abort_exit_status), "");
}

}  // namespace
