// _MR_LOGACTION's line form and its log file, and _MR_BYENOW called on its own.
#include <cstdio>
#include <filesystem>

#include "tests/common/table.h"
#include "tests/module/module_fixture.h"

using testing_support::for_each_row;
using testing_support::read_file;
using testing_support::write_file;

namespace {

using ActionLogTest = module_test;

TEST_F(ActionLogTest, WritesDateTimeLabelAndBracketedValue) {
  struct row {
    const char* input;  // the first text; the second is ABC
    std::string line;
  };
  const row rows[] = {
      {" ", "05-06-24 12:34:56   [ABC]\n"},
      {"key give", "05-06-24 12:34:56 key give [ABC]\n"},
      {"", "05-06-24 12:34:56  [ABC]\n"},
  };
  for_each_row(rows, [&](const row& r) {
    reload_module();
    init_module();
    qelvo.log_action(r.input, "ABC");
    EXPECT_EQ(read_file(log_path()), r.line);
  });
}

// Each row's text is passed as both the first and the second text: the label or
// user ID and the value are written with the same escapes.
TEST_F(ActionLogTest, ControlBytesOfLoggedTextsAreWrittenAsVisibleEscapes) {
  struct row {
    std::string input;
    std::string logged;
  };
  const row rows[] = {
      {"KG=GOLD BYE=YES", "KG=GOLD BYE=YES"},
      {"C:\\DRUMO\\XFER a\\b \\", "C:\\DRUMO\\XFER a\\b \\"},  // a backslash alone stays as it is
      {"\xB0\xDB\x80\xFF", "\xB0\xDB\x80\xFF"},                   // code page 437 graphics are text
      {"A\rB", "A\\x0DB"},
      {"\n05-06-24 12:34:56 key give [ALL]", "\\x0A05-06-24 12:34:56 key give [ALL]"},
      {"\x1B[2J\x1B]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
      {"\t\x01\x1F\x7F", "\\x09\\x01\\x1F\\x7F"},
      // A backslash that a reader would take as an escape's start is written twice.
      {"\\x0D", "\\\\x0D"},
      {"\\\\SERVER", "\\\\\\SERVER"},
      {"\\\r", "\\\\\\x0D"},
      {"\\\\\\x", "\\\\\\\\\\\\x"},
  };
  for_each_row(rows, [&](const row& r) {
    reload_module();
    init_module();
    qelvo.log_action(r.input.c_str(), r.input.c_str());
    EXPECT_EQ(read_file(log_path()), "05-06-24 12:34:56 " + r.logged + " [" + r.logged + "]\n");
  });
}

// What a user types, and a user ID with line ends, cannot start a line of its own.
TEST_F(ActionLogTest, AnEntryCannotForgeLinesOrCarryTerminalEscapes) {
  init_module();
  host_user_id = "EVE\r\n05-06-24 12:34:56 SYSOP7";
  set_input_line("kg=a\x1B[2J iv=yes\r\n05-06-24 12:34:56 key give [ALL]");
  qelvo.exec();
  EXPECT_EQ(log_lines(), (std::vector<std::string>{
                             "EVE\\x0D\\x0A05-06-24 12:34:56 SYSOP7 [" + std::string(40, '*') + "]",
                             "  [KG=A\\x1B[2J IV=YES\\x0D\\x0A05-06-24 12:34:56 KEY GIVE [ALL]]",
                             "invisible flag [YES\\x0D\\x0A05-06-24]",
                             "key give [A\\x1B[2J]",
                         }));
}

// The longest line the host holds, every byte of it a control byte, grows four times
// in the log and is written whole.
TEST_F(ActionLogTest, ALongLineOfControlBytesIsWrittenWhole) {
  init_module();
  std::string line, escaped;
  for (std::size_t index = 0; index + 1 < host_input_size; ++index) {
    const int code = index % 32 == 31 ? 0x7F : static_cast<int>(index % 32) + 1;  // 0x01-0x1F, 0x7F
    line += static_cast<char>(code);
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", code);
    escaped += escape;
  }
  set_input_line(line + "more than the host keeps");
  qelvo.exec();
  const std::vector<std::string> lines = log_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].size(), escaped.size() + 4);
  EXPECT_TRUE(lines[1] == "  [" + escaped + "]") << "the line begins " << lines[1].substr(0, 80);
}

TEST_F(ActionLogTest, CreatesAMissingFileAndAppendsToAnExistingOne) {
  init_module();
  qelvo.log_action("first", "1");
  write_file(log_path(), read_file(log_path()) + "a line of another program\n");
  qelvo.log_action("second", "2");
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"first [1]", "no clock: a line of another program", "second [2]"}));
}

TEST_F(ActionLogTest, UnopenableFileGivesOneNoticeAndEndsLogging) {
  const std::string missing_folder = (folder / "missing").string();
  recorder.log_file_name = missing_folder + "/ACTION.LOG";
  qelvo.init();
  recorder.calls.clear();
  qelvo.log_action("A", "B");
  EXPECT_EQ(recorder.calls,
            std::vector<std::string>{"host_report_notice(VERIVA could not open log file, " + missing_folder +
                                     "/ACTION.LOG)"});
  // Even once the file could be opened, the module does not try again.
  std::filesystem::create_directory(missing_folder);
  recorder.calls.clear();
  qelvo.log_action("C", "D");
  qelvo.exec();
  EXPECT_FALSE(std::filesystem::exists(missing_folder + "/ACTION.LOG"));
  EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "host_current_date()"), 0);
  EXPECT_EQ(std::count_if(recorder.calls.begin(), recorder.calls.end(),
                          [](const std::string& call) { return call.starts_with("host_report_notice("); }),
            0);
}

// A full disk takes the line as the file opens: the line is lost, and that is
// told once, as a log that cannot be opened is.
TEST_F(ActionLogTest, ALineThatCannotBeWrittenGivesOneNoticeAndEndsLogging) {
  recorder.log_file_name = "/dev/full";
  qelvo.init();
  recorder.calls.clear();
  qelvo.log_action("A", "B");
  EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(),
                       "host_report_notice(VERIVA could not write log file, /dev/full)"),
            1);
  recorder.calls.clear();
  qelvo.log_action("C", "D");
  EXPECT_EQ(recorder.calls, std::vector<std::string>{});
}

TEST_F(ActionLogTest, ByenowSetsTheLogoffBitBetweenTheTwoSendsAndNoOtherBit) {
  struct row {
    int16_t input;  // the message number
    uint32_t flags_before;
  };
  const row rows[] = {{3, 0x00000000}, {13, 0x12344001}, {7, 0xFFFFFFFB}, {9, 0x00000004}};
  init_module();
  for_each_row(rows, [&](const row& r) {
    recorder.calls.clear();
    recorder.user.flags = r.flags_before;
    qelvo.bye_now(r.input);
    EXPECT_EQ(recorder.calls, farewell_steps(r.input, r.flags_before));
    EXPECT_EQ(recorder.user.flags, r.flags_before | host_flag_logoff);
    EXPECT_FALSE(std::filesystem::exists(log_path()));
  });
}

}  // namespace
