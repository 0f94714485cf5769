// The installer's fatal stops on the headless screen: the catastrophe box, the
// CATASTRO.TXT line, the out-of-memory screen and the last-resort endings.
#include <filesystem>
#include <string>

#include "platform/dos/dos.h"
#include "support/recovery.h"
#include "tests/stops/screen_fixture.h"
#include "textui/keyboard.h"

using testing_support::read_file;

namespace {

// Drives fatal stops to their end and checks what they leave behind: cells and attributes in
// screen memory, the line in CATASTRO.TXT and the exit status. Stops that come back go through
// stop_status, which sets a recovery point and catches the status thrown to it. Stops that end the
// process run in the child process of EXPECT_EXIT. The stops share fatal_count, which marks a stop
// as nested while it is not zero, so a test that makes several stops in one process resets it
// between them.
class ScreenStops : public testing_support::screen_stop_fixture {
 protected:
  // Takes a plain function pointer, so only lambdas without captures fit, and each must build its
  // message inside itself. The scope must exist before the call: without a recovery point the stop
  // ends the process instead of throwing.
  int16_t stop_status(void (*stop)()) {
    recovery_point_scope recovery;
    try {
      stop();
    } catch (const recovery_return& returned) {
      return returned.status;
    }
    // Reached only when the stop returned to its caller, so -1 makes the status comparison fail.
    return -1;
  }
};

// Matches the DOS_CLOCK value set by the fixture. It is 18 characters long, the count read from
// the box.
constexpr char stamp[] = "05-JAN-94 14:03:58";

TEST_F(ScreenStops, FatalMessageShowsTheBoxLogsTheLineAndReturns70) {
  EXPECT_EQ(stop_status([] { fatal_message("Disk %s!", "full"); }), fatal_exit_status);
  EXPECT_EQ(text_at(12, 10, 18), stamp);
  EXPECT_EQ(text_at(12, 11, 11), "Disk full! ");
  EXPECT_EQ(read_file(c_drive() / "CATASTRO.TXT"), std::string(stamp) + " Disk full!\r\n");
  EXPECT_EQ(char_at(7, 8), 0xDB);
  // 0xDE is 0x5E with the blink bit 0x80 added.
  EXPECT_EQ(attribute_at(7, 8), 0xDE);  // the outer frame blinks
  EXPECT_EQ(char_at(8, 8), 0xDF);
  EXPECT_EQ(attribute_at(9, 9), 0x4E);
  EXPECT_EQ(attribute_at(40, 13), 0x4F);
  EXPECT_EQ(char_at(73, 16), 0xDB);
  EXPECT_EQ(fatal_count, 1);
}

// The installer's texts stay as they are: the DOS error goes only to the console.
TEST_F(ScreenStops, AStopOnADosCallShowsAndLogsItsMessageAlone) {
  EXPECT_EQ(stop_status([] { fatal_dos_message(dos_error_access_denied, "Can't open %s for input!", "OLD.MSG"); }),
            fatal_exit_status);
  // The message has 29 characters. The four blanks after it show that no DOS reason follows in the
  // box.
  EXPECT_EQ(text_at(12, 11, 33), "Can't open OLD.MSG for input!    ");
  EXPECT_EQ(read_file(c_drive() / "CATASTRO.TXT"), std::string(stamp) + " Can't open OLD.MSG for input!\r\n");
}

TEST_F(ScreenStops, ALongMessageWrapsInsideTheWindow) {
  std::string message(59, 'a');
  message += "bcd";
  EXPECT_EQ(stop_status([] { fatal_message("%s", (std::string(59, 'a') + "bcd").c_str()); }), fatal_exit_status);
  // The text runs from column 12 to column 70, 59 cells, so the 60th character must go to the next
  // row and not into the frame at column 71.
  EXPECT_EQ(text_at(12, 11, 59), std::string(59, 'a'));
  EXPECT_EQ(text_at(12, 12, 3), "bcd");
  EXPECT_EQ(char_at(71, 11), 0xDB);  // the inner frame is untouched
}

TEST_F(ScreenStops, TheLogThatCannotBeOpenedIsSaidInTheBox) {
  // A folder with the name of the log makes opening it as a file fail.
  std::filesystem::create_directories(c_drive() / "CATASTRO.TXT");
  EXPECT_EQ(stop_status([] { fatal_message("Disk full!"); }), fatal_exit_status);
  EXPECT_EQ(text_at(12, 12, 25), "(Can't open CATASTRO.TXT)");
}

TEST_F(ScreenStops, OutOfMemoryWaitsForAKeyAndReturns49) {
  pc_headless_set_keys("x");
  // One byte less than the request below, so the very first allocation exceeds the budget.
  mem_set_allocation_limit(10);
  EXPECT_EQ(stop_status([] { mem_alloc(11); }), out_of_memory_exit_status);
  EXPECT_EQ(text_at(12, 11, 39), "There is not enough memory to continue.");
  EXPECT_EQ(text_at(12, 12, 45), "Please either reduce your memory requirements");
  EXPECT_EQ(text_at(12, 13, 38), "or install more memory, and try again.");
  EXPECT_EQ(text_at(12, 14, 34), "    << Press any key to proceed >>");
  EXPECT_EQ(attribute_at(20, 14), 0x4E);
  EXPECT_EQ(attribute_at(7, 8), 0x5E);  // no blinking for this stop
  EXPECT_EQ(pc_headless_key_waits(), 1);
  EXPECT_EQ(read_file(c_drive() / "CATASTRO.TXT"), std::string(stamp) + " There is not enough memory to continue.\r\n");
}

TEST_F(ScreenStops, AMonochromeBoxIsBrightWhiteOnBlack) {
  color_display = false;
  EXPECT_EQ(stop_status([] { fatal_message("Disk full!"); }), fatal_exit_status);
  EXPECT_EQ(attribute_at(7, 8), 0x8F);
  EXPECT_EQ(attribute_at(9, 9), 0x0F);
  EXPECT_EQ(attribute_at(40, 13), 0x0F);
  // The stop above left the count raised; without this reset the next one would be taken for a
  // nested stop and end the process.
  fatal_count = 0;
  pc_headless_set_keys("x");
  mem_set_allocation_limit(0);
  EXPECT_EQ(stop_status([] { mem_alloc(1); }), out_of_memory_exit_status);
  EXPECT_EQ(attribute_at(7, 8), 0x0F);  // each painting starts from the stored design
  color_display = true;
  fatal_count = 0;
  EXPECT_EQ(stop_status([] { fatal_message("again"); }), fatal_exit_status);
  EXPECT_EQ(attribute_at(7, 8), 0xDE);
}

TEST_F(ScreenStops, AStopInsideAStopEndsWith80AndWritesNoLine) {
  // Set before EXPECT_EXIT so that the child process inherits it. The dump file is how the parent
  // gets to see the child's last screen.
  setenv("PC_DUMP", (sandbox / "dump.txt").c_str(), 1);
  EXPECT_EXIT(
      {
        recovery_point_scope recovery;
        try {
          fatal_message("first");
        } catch (const recovery_return&) {
        }
        fatal_message("second");
      },
      ::testing::ExitedWithCode(nested_stop_exit_status), "");
  // The child wrote to the same folder, so its log can be read here: the first stop is in it, the
  // second is not.
  EXPECT_EQ(read_file(c_drive() / "CATASTRO.TXT"), std::string(stamp) + " first\r\n");
  EXPECT_NE(read_file(sandbox / "dump.txt").find("YOU SHOULD REBOOT YOUR COMPUTER"), std::string::npos);
}

TEST_F(ScreenStops, OutOfMemoryInsideAStopIsTheNestedStop) {
  // Stands for a stop already under way, so a single failed allocation is enough to reach the
  // nested ending.
  fatal_count = 1;
  mem_set_allocation_limit(0);
  EXPECT_EXIT(mem_alloc(1), ::testing::ExitedWithCode(nested_stop_exit_status), "");
  EXPECT_FALSE(std::filesystem::exists(c_drive() / "CATASTRO.TXT"));
}

TEST_F(ScreenStops, WithoutARecoveryPointTheStopsEndWith90) {
  EXPECT_EXIT(fatal_message("Disk full!"), ::testing::ExitedWithCode(no_recovery_exit_status), "");
  // The out-of-memory screen waits for a key, so one must be queued before the process can end.
  pc_headless_set_keys("x");
  mem_set_allocation_limit(0);
  EXPECT_EXIT(mem_alloc(1), ::testing::ExitedWithCode(no_recovery_exit_status), "");
}

}  // namespace
