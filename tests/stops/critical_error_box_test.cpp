// The critical disk error box: what DOS reports shown as its message, the answer
// keys, and the screen given back cell for cell.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/critical_error_handler.h"
#include "tests/common/table.h"
#include "tests/stops/screen_fixture.h"
#include "textui/image.h"

using testing_support::for_each_row;

namespace {

// Drive A is mapped to a sandbox folder that SetUp does not make, so opening a file there acts as
// a floppy that is not ready until a test makes the folder. The variable must be set before the
// settings are reloaded.
class CriticalErrorBox : public testing_support::screen_stop_fixture {
 protected:
  void SetUp() override {
    screen_stop_fixture::SetUp();
    setenv("DOS_DRIVE_A", (sandbox / "floppy").c_str(), 1);
    dos_reload_settings();
    dos_set_drive(3);
    install_critical_error_handler();
  }
  // Runs the operation until the key script runs out inside the box.
  template <typename Operation>
  void stop_inside_the_box(Operation operation) {
    // The exception leaves the box while it is still on the screen, where the tests then read it;
    // an answered box would have given the old screen back.
    EXPECT_THROW(operation(), pc_keys_exhausted);
  }
};

// The name fills eight places, padded with blanks, and the message shows the blanks too.
const uint8_t printer_header[18] = {0, 0, 0, 0, 0x00, 0x80, 0, 0, 0, 0, 'P', 'R', 'N', ' ', ' ', ' ', ' ', ' '};

TEST_F(CriticalErrorBox, AFloppyThatIsNotReadyShowsTheDriveDoorMessage) {
  stop_inside_the_box([] { dos_fopen("A:\\DISK1.DID", "r"); });
  EXPECT_EQ(text_at(10, 9, 55), "I am unable to read from the A: drive properly.  If the");
  EXPECT_EQ(text_at(10, 10, 61), "door is open, please close it.  If the disk has been inserted");
  EXPECT_EQ(text_at(10, 11, 61), "backwards or upside down, please re-insert it correctly.     ");
  // R stands in the answer field before a key is pressed, so a bare Enter means retry.
  EXPECT_EQ(text_at(68, 19, 1), "R");
  EXPECT_EQ(char_at(7, 8), 0xDB);
  EXPECT_EQ(attribute_at(13, 15), 0x4E);  // the A of its choice
  EXPECT_EQ(attribute_at(14, 15), 0x4F);
}

TEST_F(CriticalErrorBox, AFailedWriteToAnotherDriveNamesIt) {
  // Makes each open fail as on a read-only disk, so that the write message appears without one.
  dos_calls.open = [](const char*, int, mode_t) {
    errno = EROFS;
    return -1;
  };
  stop_inside_the_box([] { dos_fopen("D:\\OUT.TXT", "w"); });
  EXPECT_EQ(text_at(10, 9, 55), "I am unable to write to the D: drive properly.  If this");
  EXPECT_EQ(text_at(10, 11, 61), "the problem may be with your disk hardware or device drivers.");
}

TEST_F(CriticalErrorBox, ADeviceErrorNamesTheDeviceAndKeepsTheImageText) {
  pc_headless_set_keys("{Enter}");
  // 0x80 in the first field makes this a device error, named from the header; TheAnswerKeys passes
  // the same header with 0x00 and a drive number.
  dos_critical_error error = {0x80, 0, 0x0C, printer_header};
  EXPECT_EQ(critical_error_handler(error), dos_critical_retry);
  pc_headless_set_keys("");
  EXPECT_THROW(critical_error_handler(error), pc_keys_exhausted);
  EXPECT_EQ(text_at(10, 9, 59), "I am unable to access the \"PRN     \" device properly.  This");
  EXPECT_EQ(text_at(10, 10, 61), "may be due to several factors.  If it is not clear to you why");
}

TEST_F(CriticalErrorBox, TheAnswerKeys) {
  struct row {
    std::string input;  // key script
    int action;
  };
  const row rows[] = {
      {"i{Enter}", dos_critical_ignore}, {"I{Enter}", dos_critical_ignore}, {"a{Enter}", dos_critical_abort},
      {"{Enter}", dos_critical_retry},   {"{Esc}", dos_critical_retry},     {" {Enter}", dos_critical_ignore},
      {"  {Enter}", dos_critical_abort}, {"ar{Enter}", dos_critical_retry},
  };
  dos_critical_error error = {0x00, 3, dos_critical_error_not_ready, printer_header};
  for_each_row(rows, [&](const row& r) {
    ASSERT_TRUE(pc_headless_set_keys(r.input.c_str()));
    screen_goto(5, 5);
    EXPECT_EQ(critical_error_handler(error), r.action);
    // Abort leaves the cursor at the start of the bottom row; the other answers put it back at
    // 5,5, where it stood before the call.
    if (r.action == dos_critical_abort) {
      EXPECT_EQ(screen_column(), 0);
      EXPECT_EQ(screen_row(), 24);
    } else {
      EXPECT_EQ(screen_column(), 5);
      EXPECT_EQ(screen_row(), 5);
    }
  });
  pc_headless_set_keys(" ");
  EXPECT_THROW(critical_error_handler(error), pc_keys_exhausted);
  EXPECT_EQ(text_at(68, 19, 1), "I");  // a blank steps from R to I
}

int retry_after_making_the_folder(const dos_critical_error& error) {
  // The box is answered while the folder is still missing; the folder exists by the time retry is
  // returned, so the repeated open succeeds.
  int action = critical_error_handler(error);
  std::filesystem::create_directories(std::filesystem::path(getenv("DOS_DRIVE_A")));
  return action;
}

TEST_F(CriticalErrorBox, RetrySucceedsOnceTheFolderExistsAndTheScreenIsRestored) {
  for (int cell = 0; cell < 2000; ++cell) {
    // Letters repeat after 26 cells and attributes after 256, so the pair repeats only after 3328,
    // beyond the 2000 cells: a cell restored to the wrong place shows.
    screen_memory()[cell * 2] = static_cast<uint8_t>('a' + cell % 26);
    screen_memory()[cell * 2 + 1] = static_cast<uint8_t>(cell % 256);
  }
  // Origin, window, colour and cursor get unusual values, so that a box which merely reset them
  // would fail below.
  screen_set_origin(3, 4);
  screen_set_window(1, 1, 40, 20, true);
  screen_set_color(0x1E);
  screen_goto(17, 22);
  std::vector<uint8_t> before(screen_memory(), screen_memory() + 4000);
  screen_state state_before = screen_save_state();

  dos_set_critical_error_vector(retry_after_making_the_folder);
  // One Enter is one retry: a second box would find no key and throw.
  pc_headless_set_keys("{Enter}");
  dos_file* file = dos_fopen("A:\\X.TXT", "w");
  ASSERT_NE(file, nullptr);
  dos_fclose(file);
  EXPECT_TRUE(std::filesystem::exists(sandbox / "floppy" / "X.TXT"));

  EXPECT_EQ(std::vector<uint8_t>(screen_memory(), screen_memory() + 4000), before);
  EXPECT_EQ(screen_column(), 17);
  EXPECT_EQ(screen_row(), 22);
  EXPECT_EQ(screen_origin_column(), 3);
  EXPECT_EQ(screen_origin_row(), 4);
  screen_state state_after = screen_save_state();
  EXPECT_EQ(state_after.attribute, state_before.attribute);
  EXPECT_EQ(state_after.window_left, state_before.window_left);
  EXPECT_EQ(state_after.window_bottom, state_before.window_bottom);
  EXPECT_EQ(state_after.window_scrolls, state_before.window_scrolls);
}

TEST_F(CriticalErrorBox, AMonochromeBoxIsBrightWhiteOnBlackThroughout) {
  color_display = false;
  stop_inside_the_box([] { dos_fopen("A:\\DISK1.DID", "r"); });
  for (int row = 8; row <= 20; ++row) {
    for (int column = 7; column <= 73; ++column) {
      if (row == 19 && (column == 68 || column == 69)) continue;  // the answer field
      ASSERT_EQ(attribute_at(column, row), 0x0F) << column << "," << row;
    }
  }
  color_display = true;
}

}  // namespace
