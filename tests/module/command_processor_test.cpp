// _MR_EXEC: the refusals, the order of the commands, their log lines and their effects.
#include <filesystem>

#include "platform/ascii/ascii.h"
#include "tests/common/table.h"
#include "tests/module/module_fixture.h"

using testing_support::for_each_row;

namespace {

using calls = std::vector<std::string>;

// Feeds command lines to qelvo.exec and compares the exact sequence of host calls and log lines,
// along with the user's flags, the substate and host_input. run gives each entry an empty log and
// call record, and effects takes off the opening that accepted entries share, so that the tables
// list just what the commands add. class_change and joined build those expected sequences. The
// recorder and the host globals last from row to row, so a row's loop body sets the ones it
// depends on before it calls run.
const std::string asterisks(40, '*');

class CommandProcessorTest : public module_test {
 protected:
  void SetUp() override {
    module_test::SetUp();
    // Done once for each test, not for each row, so the rows of a table run one after another in
    // the same loaded module.
    init_module();
  }

  // One entry into the module with a fresh log and call record.
  int16_t run(const std::string& line) {
    std::filesystem::remove(log_path());
    recorder.calls.clear();
    set_input_line(line);
    // The tests expect 1 when GO= sends the user to a page and 0 otherwise, refusals included.
    return qelvo.exec();
  }

  // The trace after the rejoin and the two opening log lines, which every accepted entry writes.
  calls effects() const {
    calls all = trace();
    // The module logs the line in upper case, so the expected text is built that way and rows may
    // be in lower case. host_input would not do here, since GO= replaces it with the rebuilt line.
    const std::string line = upper_ascii(recorder.whole_line);
    const calls opening = {"host_restore_input()", "log: SYSOP7 [" + asterisks + "]", "log:   [" + line + "]"};
    // The size is checked first because std::equal reads as many entries from all as opening has.
    // A trace that begins otherwise is returned whole, so the mismatch shows in the failing
    // comparison.
    if (all.size() < opening.size() || !std::equal(opening.begin(), opening.end(), all.begin())) return all;
    return calls(all.begin() + static_cast<long>(opening.size()), all.end());
  }
};

// The four log lines come before the host call, and the call takes the message setting ahead of
// the days: GOLD, 0, 30, 4 ends in host_change_class(SYSOP7, 0, GOLD, 4, 30).
calls class_change(const std::string& name, int permanence, int days, int message_setting) {
  return {"log: class name [" + name + "]",
          "log: class perm [" + std::to_string(permanence) + "]",
          "log: class days [" + std::to_string(days) + "]",
          "log: class msg [" + std::to_string(message_setting) + "]",
          "host_change_class(SYSOP7, " + std::to_string(permanence) + ", " + name + ", " +
              std::to_string(message_setting) + ", " + std::to_string(days) + ")"};
}

calls joined(std::initializer_list<calls> parts) {
  calls all;
  for (const calls& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(CommandProcessorTest, RefusesBadChannelClassOrEmptyInputWithOneLine) {
  struct row {
    const char* input;
    int16_t channel;
    int16_t class_code;
    std::string line;
    std::string logged;
  };
  const row rows[] = {
      {"channel below 0", -1, 10, "IV=YES", "bad usrnum [ ]"},
      {"channel equal to the count", 4, 10, "IV=YES", "bad usrnum [ ]"},
      {"class 3", 2, 3, "IV=YES", "SYSOP7 [bad class]"},
      {"class below 0", 2, -32768, "IV=YES", "SYSOP7 [bad class]"},
      {"no words", 2, 10, "", "SYSOP7 [no input to process]"},
      {"only blanks", 2, 10, "    ", "SYSOP7 [no input to process]"},
  };
  for_each_row(rows, [&](const row& r) {
    host_channel = r.channel;
    recorder.user.class_code = r.class_code;
    // A pattern that is not zero, so that a refused entry that touched the flags would show.
    recorder.user.flags = 0x1234;
    EXPECT_EQ(run(r.line), 0);
    // The trace has no host_restore_input(), so the refusal comes before the words are rejoined
    // into a line.
    EXPECT_EQ(trace(), calls{"log: " + r.logged});
    EXPECT_EQ(recorder.user.flags, 0x1234u);
  });
}

TEST_F(CommandProcessorTest, RejoinsAndUpperCasesTheLineAndLogsIt) {
  // The lowest class the tests see accepted; class 3 is refused above.
  recorder.user.class_code = 4;
  // The key ends at the first blank, and words that are no command are logged but have no effect.
  // The double blank is kept.
  EXPECT_EQ(run("kg=gold  and more"), 0);
  EXPECT_EQ(trace(), (calls{"host_restore_input()", "log: SYSOP7 [" + asterisks + "]", "log:   [KG=GOLD  AND MORE]",
                            "host_give_key(SYSOP7, GOLD)", "log: key give [GOLD]"}));
  EXPECT_STREQ(host_input, "KG=GOLD  AND MORE");
}

// The order within a command counts too: KG= and KT= log after the host call, while KK= first asks
// whether the user has the key, then logs, then gives or removes it.
TEST_F(CommandProcessorTest, AppliesEachCommandAsTheLineSays) {
  struct row {
    std::string input;
    calls effects;
  };
  // Class settings that are missing or out of range fall back to permanence 1, days 0 and message
  // setting 0, so SP=5 SD=-3 SM=7 gives 1, 0, 0. Names are cut to 15 characters. Credits count by
  // their low 32 bits: 4294967296 becomes 0 and posts nothing, and 2147483648 becomes -2147483648.
  const row rows[] = {
      // Without IV= the class is not looked at.
      {"SC=GOLD", {}},
      {"IV=X SC=GOLD", joined({{"log: invisible flag [X]"}, class_change("GOLD", 1, 0, 0)})},
      {"IV=YES SC= GOLD", joined({{"log: invisible flag [YES]"}, class_change("", 1, 0, 0)})},
      {"IV=NO", {"log: invisible flag [NO]"}},
      {"iv=no sc=gold sp=0 sd=30 sm=4", joined({{"log: invisible flag [NO]"}, class_change("GOLD", 0, 30, 4)})},
      {"IV=X SC=G SP=5 SD=-3 SM=7", joined({{"log: invisible flag [X]"}, class_change("G", 1, 0, 0)})},
      {"IV=X SC=G SP=-1 SD=32767 SM=-1", joined({{"log: invisible flag [X]"}, class_change("G", 1, 32767, 0)})},
      // Only the low 16 bits of a setting count: 65535 is -1, 65566 is 30.
      {"IV=X SC=G SD=65535", joined({{"log: invisible flag [X]"}, class_change("G", 1, 0, 0)})},
      {"IV=X SC=G SD=65566 SP=65536", joined({{"log: invisible flag [X]"}, class_change("G", 0, 30, 0)})},
      {"IV=X SC=ABCDEFGHIJKLMNOPQR", joined({{"log: invisible flag [X]"}, class_change("ABCDEFGHIJKLMNO", 1, 0, 0)})},
      {"KG=gold", {"host_give_key(SYSOP7, GOLD)", "log: key give [GOLD]"}},
      {"KG=A KT=A", {"host_give_key(SYSOP7, A)", "log: key give [A]", "host_remove_key(SYSOP7, A)",
                     "log: key removed [A]"}},
      {"KT=ABCDEFGHIJKLMNOPQR", {"host_remove_key(SYSOP7, ABCDEFGHIJKLMNO)", "log: key removed [ABCDEFGHIJKLMNO]"}},
      {"KK=HELD", {"host_user_has_key(HELD)", "log: key toggle OFF [HELD]", "host_remove_key(SYSOP7, HELD)"}},
      {"KK=NEW", {"host_user_has_key(NEW)", "log: key toggle ON [NEW]", "host_give_key(SYSOP7, NEW)"}},
      // No credits, nothing posted or logged, whatever PT= says.
      {"PT=1", {}},
      {"PC=0 PT=1", {}},
      {"PC=4294967296", {}},
      {"PC=-50", {"log: post credits [-50]", "log: post flag [0]", "host_post_credits(SYSOP7, -50, 0)"}},
      {"PC=+100 PT=1", {"log: post credits [100]", "log: post flag [1]", "host_post_credits(SYSOP7, 100, 1)"}},
      {"PC= 7 PT=2", {"log: post credits [7]", "log: post flag [0]", "host_post_credits(SYSOP7, 7, 0)"}},
      {"PC=2147483648", {"log: post credits [-2147483648]", "log: post flag [0]",
                         "host_post_credits(SYSOP7, -2147483648, 0)"}},
      // BYE=YES as the very last item has no value, so it is not there.
      {"KG=A BYE=YES", {"host_give_key(SYSOP7, A)", "log: key give [A]"}},
      // Keys are found anywhere, even inside another item, and the first one counts.
      {"XKG=A KG=B", {"host_give_key(SYSOP7, A)", "log: key give [A]"}},
      // Every command at once goes in the fixed order, whatever the line's order.
      {"PC=5 KK=NEW KT=T KG=G SC=S IV=YES",
       joined({{"log: invisible flag [YES]"}, class_change("S", 1, 0, 0),
               {"host_give_key(SYSOP7, G)", "log: key give [G]", "host_remove_key(SYSOP7, T)", "log: key removed [T]",
                "host_user_has_key(NEW)", "log: key toggle ON [NEW]", "host_give_key(SYSOP7, NEW)",
                "log: post credits [5]", "log: post flag [0]", "host_post_credits(SYSOP7, 5, 0)"}})},
  };
  for_each_row(rows, [&](const row& r) {
    // Set again for each row, so that KK=HELD finds the key and KK=NEW does not, whatever keys
    // earlier rows gave or removed.
    recorder.held_keys = {"HELD"};
    EXPECT_EQ(run(r.input), 0);
    EXPECT_EQ(effects(), r.effects);
  });
}

TEST_F(CommandProcessorTest, NumbersAreTurnedIntoTextByTheHost) {
  run("IV=X SC=G SD=9 PC=12");
  // The lambda is called on the spot and keeps just the conversions to text, so the other host
  // calls of the run do not matter here.
  const auto text_calls = [] {
    calls found;
    for (const std::string& call : recorder.calls) {
      if (call.starts_with("host_format_text(") || call.starts_with("host_long_to_text(")) found.push_back(call);
    }
    return found;
  }();
  // In order: permanence 1 by default, the 9 days, message setting 0, then the credits, post flag
  // 0 and the credits a second time.
  EXPECT_EQ(text_calls, (calls{"host_format_text(%d, 1)", "host_format_text(%d, 9)", "host_format_text(%d, 0)",
                               "host_long_to_text(12)", "host_format_text(%d, 0)", "host_long_to_text(12)"}));
}

TEST_F(CommandProcessorTest, InvisibleFlagChangesOnlyItsBit) {
  struct row {
    std::string input;
    uint32_t flags_before;
    uint32_t flags_after;
  };
  // The bit is 0x4000: YES turns 0xFFFFBFFF into 0xFFFFFFFF and NO turns it back. The value must
  // match whole, so X and YESS leave the flags alone.
  const row rows[] = {
      {"IV=YES", 0x00000000, 0x00004000}, {"IV=YES", 0xFFFFBFFF, 0xFFFFFFFF}, {"IV=NO", 0xFFFFFFFF, 0xFFFFBFFF},
      {"IV=NO", 0x00000001, 0x00000001}, {"IV=X", 0x12345678, 0x12345678},   {"IV=YESS", 0, 0},
  };
  for_each_row(rows, [&](const row& r) {
    recorder.user.flags = r.flags_before;
    run(r.input);
    EXPECT_EQ(recorder.user.flags, r.flags_after);
  });
}

TEST_F(CommandProcessorTest, ByeLogsOffWithTheChosenFarewell) {
  struct row {
    std::string input;
    int farewell;
  };
  // The farewell is BM + 3 for BM from 0 to 10, and 3 for a missing or other value: BM=10 gives
  // 13, BM=11 gives 3. The low 16 bits count, so 65540 is 4 and gives 7. The blank or comma after
  // a final YES is needed, as an item at the very end of the line would not be found.
  const row rows[] = {
      {"BYE=YES ", 3},      {"BYE=YES BM=0", 3},  {"BYE=YES BM=10", 13}, {"BM=4 BYE=YES,", 7},
      {"BYE=YES BM=11", 3}, {"BYE=YES BM=-1", 3}, {"BYE=YES BM=-3", 3},  {"BYE=YES BM=32765", 3},
      {"BYE=YES BM=65540", 7},
      // The logoff ends the call: GO= is not looked at.
      {"BYE=YES GO=MAIN", 3},
  };
  for_each_row(rows, [&](const row& r) {
    recorder.user.flags = 0x00004001;
    EXPECT_EQ(run(r.input), 0);
    EXPECT_EQ(effects(),
              joined({{"log: logoff [" + std::to_string(r.farewell) + "]"}, farewell_steps(r.farewell, 0x00004001)}));
    // The logoff bit 0x4 joins 0x4001, and the two bits already set stay.
    EXPECT_EQ(recorder.user.flags, 0x00004005u);
  });
}

TEST_F(CommandProcessorTest, GoHandsTheRebuiltLineToTheGlobalHandlers) {
  struct row {
    std::string input;
    std::string line;
    int16_t handler_count;
    std::vector<int16_t> handler_results;
    calls handlers_called;
  };
  // Handlers are called in turn until one gives a result other than 0 or the count is reached.
  // With a count of 2, the 1 in third place is never asked for. An empty page name still goes
  // through as "/GO ".
  const row rows[] = {
      {"GO=main", "/GO MAIN", 0, {}, {}},
      {"GO=main", "/GO MAIN", 3, {0, 0, 0}, {"global_handler(0)", "global_handler(1)", "global_handler(2)"}},
      {"GO=main", "/GO MAIN", 3, {0, 1, 0}, {"global_handler(0)", "global_handler(1)"}},
      {"GO=main", "/GO MAIN", 2, {0, 0, 1}, {"global_handler(0)", "global_handler(1)"}},
      {"GO=,", "/GO ", 1, {1}, {"global_handler(0)"}},
      {"GO=ABCDEFGHIJKLMNOPQRS", "/GO ABCDEFGHIJKLMNO", 0, {}, {}},
  };
  for_each_row(rows, [&](const row& r) {
    host_global_handler_count = r.handler_count;
    // Copies just the row's own results. Older ones may remain behind them, but no row's count
    // goes beyond the results it gives.
    std::copy(r.handler_results.begin(), r.handler_results.end(), recorder.handler_results);
    // Starts away from 0, so that the 0 checked at the end shows that GO= reset it.
    recorder.user.substate = 9;
    EXPECT_EQ(run(r.input), 1);
    // The rebuilt line is logged and parsed before a handler sees it, and the output is ended
    // afterwards whether or not a handler took the line.
    calls expected = {"log: go page [" + r.line + "]", "host_parse_input(" + r.line + ")"};
    expected.insert(expected.end(), r.handlers_called.begin(), r.handlers_called.end());
    expected.push_back("host_end_output()");
    EXPECT_EQ(effects(), expected);
    EXPECT_EQ(std::string(host_input), r.line);
    EXPECT_EQ(recorder.user.substate, 0);
  });
}

}  // namespace
