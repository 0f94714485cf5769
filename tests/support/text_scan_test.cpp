// The sequential text-file reader, on real files.
#include <string>
#include <vector>

#include "support/fatal.h"
#include "support/recovery.h"
#include "support/text_scan.h"
#include "tests/common/bad_sector.h"
#include "tests/common/host_calls_guard.h"
#include "tests/dos/dos_fixture.h"

using testing_support::write_file;

namespace {

// Reads text files through the tfsrdl state machine and compares the states it passes.
// text_scan_begin takes a file pattern and returns the number of matches; each tfsrdl call then
// makes one step: 2 for a file found, 3 for a line, 4 for the end of that file and 0 when no file
// is left. The scan is global, with text_scan_line and text_scan_value as its results, so only one
// can run at a time.
class TextScan : public testing_support::dos_fixture {
 protected:
  // Ends a scan that a test left half way, while the DOS fixture still stands.
  void TearDown() override {
    text_scan_end();
    dos_fixture::TearDown();
  }
  // The states tfsrdl steps through, with the line of each 3.
  std::vector<std::string> steps() {
    // The line is copied into the list at once, because the next tfsrdl call replaces it. The
    // final 0 is recorded too, before the loop ends.
    std::vector<std::string> seen;
    for (int16_t state = tfsrdl();; state = tfsrdl()) {
      seen.push_back(state == text_scan_line_ready ? "3:" + std::string(text_scan_line) : std::to_string(state));
      if (state == text_scan_idle) break;
    }
    return seen;
  }
};

using steps_list = std::vector<std::string>;

TEST_F(TextScan, OneFileLineByLine) {
  write_file(c_drive() / "NUVARO.CFG", "A=1\r\nB=2\r\n");
  ASSERT_EQ(text_scan_begin("NUVARO.CFG"), 1);
  EXPECT_EQ(steps(), (steps_list{"2", "3:A=1", "3:B=2", "4", "0"}));
  // A finished scan stays idle when it is called again.
  EXPECT_EQ(tfsrdl(), text_scan_idle);
}

TEST_F(TextScan, TwoFilesInTheOrderDosFindsThem) {
  write_file(c_drive() / "SUB" / "ONE.CFG", "one\r\n");
  write_file(c_drive() / "SUB" / "TWO.CFG", "two");  // no final line end
  ASSERT_EQ(text_scan_begin("C:\\SUB\\*.CFG"), 2);
  EXPECT_EQ(steps(), (steps_list{"2", "3:one", "4", "2", "3:two", "4", "0"}));
}

TEST_F(TextScan, LongLinesComeInPiecesAndCtrlZEndsTheFile) {
  std::string long_line(300, 'x');
  write_file(c_drive() / "LONG.TXT", long_line + "\r\ntrailing   \r\nlast\x1A" "hidden\r\n");
  ASSERT_EQ(text_scan_begin("LONG.TXT"), 1);
  // A line is handed out in pieces of at most 128 characters: 300 gives 128, 128 and 44. What
  // follows Ctrl-Z is not read.
  EXPECT_EQ(steps(), (steps_list{"2", "3:" + std::string(128, 'x'), "3:" + std::string(128, 'x'), "3:" + std::string(44, 'x'),
                                 "3:trailing", "3:last", "4", "0"}));
}

TEST_F(TextScan, KeysAndValues) {
  write_file(c_drive() / "NUVARO.CFG", "LNG=  English/ANSI  \r\nLNG=\r\nOTHER=1\r\n");
  ASSERT_EQ(text_scan_begin("NUVARO.CFG"), 1);
  // Passes the file-found state; the first line comes only with the next call.
  tfsrdl();
  ASSERT_EQ(tfsrdl(), text_scan_line_ready);
  EXPECT_STREQ(text_scan_line, "LNG=  English/ANSI");
  EXPECT_EQ(text_scan_key("lng="), 1);
  // The blanks after the "=" are skipped here, while text_scan_line above still has them.
  EXPECT_STREQ(text_scan_value, "English/ANSI");
  tfsrdl();
  // A key with nothing after it counts as not found, just like the line with another key below.
  EXPECT_EQ(text_scan_key("LNG="), 0);
  tfsrdl();
  EXPECT_EQ(text_scan_key("LNG="), 0);
  EXPECT_EQ(text_scan_value, nullptr);
  text_scan_end();
  EXPECT_EQ(tfsrdl(), text_scan_idle);
}

TEST_F(TextScan, NoMatchAndAFileThatCannotBeOpened) {
  EXPECT_EQ(text_scan_begin("NONE.CFG"), 0);
  EXPECT_EQ(tfsrdl(), text_scan_idle);
  write_file(c_drive() / "GONE.CFG", "x");
  ASSERT_EQ(text_scan_begin("GONE.CFG"), 1);
  EXPECT_EQ(tfsrdl(), text_scan_file_found);
  // The file is opened by the call after the one that found it, so removing it in between makes
  // that open fail.
  std::filesystem::remove(c_drive() / "GONE.CFG");
  recovery_point_scope recovery;
  EXPECT_THROW(tfsrdl(), recovery_return);
  EXPECT_STREQ(last_fatal_message(), "TFSRDL: FND1ST/FNDNXT/FOPEN MISMATCH");
}

// Before the stop, the file ended at the bad place as at its end: a language
// configured after it was not seen, and the operator never asked how to
// update its text blocks.
TEST_F(TextScan, AReadErrorStopsTheRunInsteadOfEndingTheFile) {
  write_file(c_drive() / "NUVARO.CFG", testing_support::lines_over_the_bad_sector() + "LNG=English/ANSI\r\n");
  ASSERT_EQ(text_scan_begin("NUVARO.CFG"), 1);
  recovery_point_scope recovery;
  testing_support::host_calls_guard bad_sector;
  dos_calls.pread = testing_support::pread_before_bad_sector;
  int16_t state = tfsrdl();
  // The loop as a whole is the statement under test, since the error may come at any step. If no
  // error came, it would end at the idle state and the check would fail.
  EXPECT_THROW(while (state != text_scan_idle) state = tfsrdl(), recovery_return);
  // rfind from position 0 tests for a prefix, so more text may follow the message.
  EXPECT_EQ(std::string(last_fatal_message()).rfind("CAN'T READ FROM \"NUVARO.CFG\"!", 0), 0u) << last_fatal_message();
}

}  // namespace
