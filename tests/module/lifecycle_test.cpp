// Init, the small handlers and shutdown, seen from the host.
#include <dlfcn.h>

#include <filesystem>

#include "tests/common/table.h"
#include "tests/module/module_fixture.h"

using testing_support::for_each_row;

namespace {

using LifecycleTest = module_test;

// The whole list is compared, so an extra, missing or swapped host call fails the test. The
// normalize entry still shows the blanks around the name because the recording host notes its
// argument before it trims.
TEST_F(LifecycleTest, InitReadsNameRegistersAndReadsTheOptionsInOrder) {
  // Blanks on both ends give the normalizing step something to remove; the log check at the end
  // then passes only if the trimmed name is used.
  recorder.log_file_name = "  " + log_path() + " ";
  qelvo.init();
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{
                                "host_read_module_name(QELVO.MDF)",
                                "host_register_module(QELVO)",
                                "host_open_message_file(qelvo.mcv)",
                                "host_select_message_file(mcv1)",
                                "host_read_yes_no_option(1)",
                                "host_read_text_option(2)",
                                "host_normalize_text(  " + log_path() + " )",
                                "host_restore_message_file()",
                            }));
  // The normalized name is the one the log is written to.
  qelvo.log_action("A", "B");
  EXPECT_EQ(log_lines(), std::vector<std::string>{"A [B]"});
}

// Each entry was looked up by its exported name, so equal addresses show that the slot holds that
// very function.
TEST_F(LifecycleTest, RecordHoldsTheHandlersInTheirSlots) {
  qelvo.init();
  // The host keeps the pointer and not a copy, so the checks below see the record as it stands
  // after init.
  const module_record* record = recorder.registered;
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->logon, qelvo.logon);
  EXPECT_EQ(record->entry, qelvo.exec);
  EXPECT_EQ(record->status, qelvo.status);
  EXPECT_EQ(record->unused_4, nullptr);
  EXPECT_EQ(record->logoff, qelvo.logoff);
  EXPECT_EQ(record->hangup, qelvo.hangup);
  EXPECT_EQ(record->unused_7, nullptr);
  EXPECT_EQ(record->unused_8, nullptr);
  EXPECT_EQ(record->shutdown, qelvo.shutdown);
}

// The rows cover a short name, an empty one, one of exactly 24 characters and one of 31 that loses
// its last seven.
TEST_F(LifecycleTest, ModuleNameIsCutTo24Characters) {
  struct row {
    std::string input;
    std::string stored;
  };
  const row rows[] = {
      {"QELVO", "QELVO"},
      {"", ""},
      {"ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKLMNOPQRSTUVWX"},
      {"Account Actions For Every Class", "Account Actions For Ever"},
  };
  for_each_row(rows, [&](const row& r) {
    recorder.module_name = r.input;
    // The library is not reloaded between rows, so every init writes over the previous name. The
    // empty name comes after "QELVO", and any letter left behind would show.
    qelvo.init();
    ASSERT_NE(recorder.registered, nullptr);
    EXPECT_EQ(std::string(recorder.registered->name), r.stored);
    EXPECT_EQ(recorder.registered->name[24], '\0');
  });
}

TEST_F(LifecycleTest, OptionsDecideWhetherTheLogIsWritten) {
  struct row {
    const char* input;
    int16_t log_option;
    std::string log_file_name;
    bool written;
  };
  const row rows[] = {
      {"yes, a name", 1, log_path(), true},
      {"yes, empty name", 1, "", false},
      {"yes, a name of blanks", 1, "   ", false},
      {"no, a name", 0, log_path(), false},
  };
  for_each_row(rows, [&](const row& r) {
    // Reloading zeroes the library's state, so no row inherits the previous row's log name. It
    // also resets the recorder, which is why the row's settings follow it.
    reload_module();
    std::filesystem::remove(log_path());
    recorder.log_option = r.log_option;
    recorder.log_file_name = r.log_file_name;
    qelvo.init();
    // Forgets init's own calls, so that the emptiness check below sees only what log_action asks
    // for.
    recorder.calls.clear();
    qelvo.log_action("A", "B");
    EXPECT_EQ(std::filesystem::exists(log_path()), r.written);
    // Logging that is off does not even try the file, so the host hears of nothing.
    if (!r.written) {
      EXPECT_TRUE(recorder.calls.empty());
    }
  });
}

TEST_F(LifecycleTest, SecondInitKeepsTheOpenMessageFile) {
  init_module();
  qelvo.init();
  EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "host_open_message_file(qelvo.mcv)"), 0);
  // Calls 0 and 1 read the name and register the module. Selecting at index 2, where a first init
  // opens the file, shows that the open was skipped.
  EXPECT_EQ(recorder.calls.at(2), "host_select_message_file(mcv1)");
}

TEST_F(LifecycleTest, ShutdownClosesTheFileOnceAndInitOpensItAgain) {
  init_module();
  qelvo.shutdown();
  qelvo.shutdown();
  EXPECT_EQ(recorder.calls, std::vector<std::string>{"host_close_message_file(mcv1)"});
  recorder.calls.clear();
  qelvo.init();
  EXPECT_EQ(recorder.calls.at(2), "host_open_message_file(qelvo.mcv)");
  // The second open since the reset gets handle 2, so mcv2 shows that init selects the new handle
  // and not the closed mcv1.
  EXPECT_EQ(recorder.calls.at(3), "host_select_message_file(mcv2)");
}

TEST_F(LifecycleTest, StatusPassesTheHostsResultBackUnchanged) {
  struct row {
    int16_t input;
  };
  // Both ends of int16_t are included, so a narrowed or sign-changed result would show.
  const row rows[] = {{0}, {1}, {-1}, {32767}, {-32768}};
  init_module();
  for_each_row(rows, [&](const row& r) {
    recorder.calls.clear();
    recorder.default_status = r.input;
    EXPECT_EQ(qelvo.status(), r.input);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"host_default_status()"});
  });
}

TEST_F(LifecycleTest, LogonLogoffAndHangupAnswerWithoutCallingTheHost) {
  init_module();
  EXPECT_EQ(qelvo.logon(), 0);
  EXPECT_EQ(qelvo.logoff(), 0);
  qelvo.hangup();
  EXPECT_TRUE(recorder.calls.empty());
}

}  // namespace
