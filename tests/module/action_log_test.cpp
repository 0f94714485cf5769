// _MR_LOGACTION's line form and its log file, and _MR_BYENOW called on its own.
#include <filesystem>

#include "tests/common/table.h"
#include "tests/module/module_fixture.h"

using testing_support::for_each_row;
using testing_support::read_file;
using testing_support::write_file;

namespace {

using action_log_test = module_test;

TEST_F(action_log_test, WritesDateTimeLabelAndBracketedValue) {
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

TEST_F(action_log_test, CreatesAMissingFileAndAppendsToAnExistingOne) {
  init_module();
  qelvo.log_action("first", "1");
  write_file(log_path(), read_file(log_path()) + "a line of another program\n");
  qelvo.log_action("second", "2");
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"first [1]", "no clock: a line of another program", "second [2]"}));
}

TEST_F(action_log_test, UnopenableFileGivesOneNoticeAndEndsLogging) {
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

TEST_F(action_log_test, ByenowSetsTheLogoffBitBetweenTheTwoSendsAndNoOtherBit) {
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
