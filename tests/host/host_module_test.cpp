// The host with the real libqelvo.so: loading, entries and what they leave in
// the account database, the action log and the user's output.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/commands.h"
#include "host/host_state.h"
#include "host/session.h"
#include "tests/common/table.h"
#include "tests/host/damaged_accounts.h"
#include "tests/host/host_fixture.h"

using host_testing::file_lines;
using host_testing::make_host_folder;

namespace {

// SetUp sets the clock to 10:20:31, yet the host writes 30, the even second below it. The text is
// 17 characters long, which the check of load notices relies on.
constexpr const char* stamp = "12/22/26 10:20:30";

// A test fills the folder first and starts the host afterwards, because the definitions, the
// configuration and the message file must be in place by then. The host's state is the one global
// the_host, so a test that starts several hosts stops each before the next. reason is shared by
// the calls and holds the text of the latest refusal.
struct HostWithQelvo : testing::Test {
  testing_support::temp_dir folder;
  std::string reason;

  void SetUp() override { setenv("HOST_CLOCK", "2026-12-22 10:20:31", 1); }
  // Runs after a failed assertion too, and after tests that have already stopped their host, so
  // host_stop has to bear being called again.
  void TearDown() override { host_stop(); }

  // Gives channels 0 and 1 and no console; tests that need a console or another number of channels
  // call host_start themselves.
  void start() { ASSERT_TRUE(host_start(folder.path().string(), nullptr, 2, reason)) << reason; }

  // Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value; after
  // a refusal the caller gets the result as far as it was filled.
  entry_result enter(const std::string& line, int16_t channel = 0) {
    entry_result result;
    EXPECT_TRUE(enter_module(channel, find_module(""), line, result, reason)) << reason;
    return result;
  }

  // Reads the database and not the channel's copy of the user, so a test sees what was really
  // stored.
  account fetch(const std::string& user_id) {
    account found;
    EXPECT_TRUE(account_find(the_host.accounts, user_id, found));
    return found;
  }

  std::vector<std::string> notices() { return file_lines(folder / "OPERATOR.LOG"); }
};

TEST_F(HostWithQelvo, LoadsTheModuleUnderItsDefinitionsName) {
  make_host_folder(folder.path());
  // The contents would load, so it is the extension alone that keeps this module out.
  testing_support::write_file(folder / "OLD.DMD", "Module Name: Disabled\r\nLibrary: libqelvo.so\r\nInit Entry: _INIT__MOTREL\r\n");
  start();
  ASSERT_EQ(the_host.modules.size(), 1u);
  EXPECT_STREQ(the_host.modules[0].record->name, host_testing::module_name);
  EXPECT_EQ(the_host.modules[0].number, 0);
  EXPECT_EQ(find_module("account actions"), 0);
  EXPECT_EQ(find_module("Disabled"), -1);
  // The fixture writes no database; starting the host creates it.
  EXPECT_TRUE(std::filesystem::exists(folder / "ACCOUNTS.DB"));
}

TEST_F(HostWithQelvo, AnEntryChangesTheAccountAndLogsEveryStep) {
  make_host_folder(folder.path());
  start();
  ASSERT_TRUE(user_logon(0, "Sysop", reason)) << reason;
  // Gives KT=BLUE something to take away. GREEN is left out, so that KK=GREEN turns it on.
  ASSERT_TRUE(account_give_key(the_host.accounts, "Sysop", "BLUE"));
  const entry_result result = enter("iv=yes sc=gold sp=0 sd=30 sm=2 kg=red kt=blue kk=green pc=25 pt=1");
  EXPECT_EQ(result.returned, 0);
  EXPECT_EQ(result.seen, "");
  EXPECT_FALSE(result.logged_off);

  const account sysop = fetch("SYSOP");
  EXPECT_EQ(sysop.flags, host_flag_invisible);
  EXPECT_EQ(sysop.class_name, "GOLD");
  EXPECT_EQ(sysop.class_perm, 0);
  EXPECT_EQ(sysop.class_days, 30);
  EXPECT_EQ(sysop.class_msg, 2);
  // RED was given before GREEN, so the keys do not come back in the order they were given.
  EXPECT_EQ(sysop.keys, (std::vector<std::string>{"GREEN", "RED"}));
  EXPECT_EQ(sysop.credits, 25);
  // With PT=1 the 25 credits raise the paid total along with the overall one.
  EXPECT_EQ(sysop.paid_credits, 25);
  ASSERT_EQ(result.new_postings.size(), 1u);
  EXPECT_EQ(result.new_postings[0].posted_at, stamp);

  const std::string s = stamp;
  // The whole log is compared, so an extra or missing line fails. The user appears as typed at
  // logon, Sysop, while the entry is logged in capitals although it was typed in small letters;
  // after that comes one line for each step, in the order of the entry.
  EXPECT_EQ(file_lines(folder / host_testing::action_log),
            (std::vector<std::string>{
                s + " Sysop [****************************************]",
                s + "   [IV=YES SC=GOLD SP=0 SD=30 SM=2 KG=RED KT=BLUE KK=GREEN PC=25 PT=1]",
                s + " invisible flag [YES]", s + " class name [GOLD]", s + " class perm [0]", s + " class days [30]",
                s + " class msg [2]", s + " key give [RED]", s + " key removed [BLUE]", s + " key toggle ON [GREEN]",
                s + " post credits [25]", s + " post flag [1]"}));
}

TEST_F(HostWithQelvo, ByeShowsTheFarewellInTheHostLanguageAndLogsOff) {
  make_host_folder(folder.path(), true, "Deutsch/ANSI");
  start();
  ASSERT_TRUE(user_logon(1, "ANN", reason));
  // BM=2 picks farewell 2. The farewells start at option 3, so its text is option 5, and the
  // German one is shown because the configuration names that language first.
  const entry_result result = enter("IV=YES BYE=YES BM=2 GO=MAIN", 1);
  EXPECT_EQ(result.returned, 0);
  EXPECT_EQ(result.seen, "Tschuess 2!\n");
  EXPECT_TRUE(result.logged_off);
  EXPECT_EQ(result.page_after, first_page);  // no re-dispatch after a logoff
  // The order of the calls is checked as well as their arguments; the first argument is the user's
  // channel, 1.
  EXPECT_EQ(result.channel_calls,
            (std::vector<std::string>{"host_channel_op1(1, 0, -19, 0, \"*\")", "host_channel_op2(1, 0)",
                                      "host_channel_op3(1)", "host_channel_op4(1)", "host_channel_op5(1, 1)"}));
  EXPECT_FALSE(the_host.channels[1].occupied);
  EXPECT_EQ(fetch("ANN").flags, host_flag_invisible);  // the logoff bit is the host's, not the account's
  // The result is not wanted here; the temporary object lives until the call has returned, so the
  // reference to it stays valid.
  EXPECT_FALSE(enter_module(1, 0, "IV=NO", *std::make_unique<entry_result>(), reason));
  EXPECT_EQ(reason, "no user on channel 1");
}

TEST_F(HostWithQelvo, GoMovesTheUserToThePage) {
  make_host_folder(folder.path(), false);
  start();
  ASSERT_TRUE(user_logon(0, "BOB", reason));
  // The page is typed in small letters and arrives as FILES. An entry that moves the user returns
  // 1, where the entries before it returned 0.
  const entry_result result = enter("GO=files");
  EXPECT_EQ(result.returned, 1);
  EXPECT_EQ(result.page_after, "FILES");
  EXPECT_EQ(result.seen, "You are now on page FILES.\n");
  EXPECT_FALSE(std::filesystem::exists(folder / host_testing::action_log));  // option 1 says no
  const entry_result empty_page = enter("GO=,");
  EXPECT_EQ(empty_page.returned, 1);  // "/GO " alone: no handler takes it
  EXPECT_EQ(empty_page.page_after, "FILES");
  EXPECT_EQ(empty_page.seen, "");
}

TEST_F(HostWithQelvo, FlagsOutlastTheSession) {
  make_host_folder(folder.path());
  start();
  ASSERT_TRUE(user_logon(0, "ANN", reason));
  enter("IV=YES");
  ASSERT_TRUE(user_logoff(0, reason));
  ASSERT_TRUE(user_logon(0, "ann", reason));
  // Logging on as ann finds the account ANN, and the channel's fresh copy gets its flags from the
  // database. The last check then reads the stored flags, to see that IV=NO clears them there too.
  EXPECT_EQ(the_host.channels[0].user.flags, host_flag_invisible);
  enter("IV=NO");
  EXPECT_EQ(fetch("ANN").flags, 0u);
}

TEST_F(HostWithQelvo, RefusesWhatNoHostWouldRun) {
  make_host_folder(folder.path());
  start();
  entry_result result;
  EXPECT_FALSE(enter_module(0, 0, "IV=YES", result, reason));
  EXPECT_EQ(reason, "no user on channel 0");
  // The host was started with two channels, so 2 is the first number out of range.
  EXPECT_FALSE(user_logon(2, "ANN", reason));
  EXPECT_EQ(reason, "no channel 2");
  ASSERT_TRUE(user_logon(0, "ANN", reason));
  EXPECT_FALSE(user_logon(0, "BOB", reason));
  // One character too many: a line of host_input_size characters leaves no room for the
  // terminating zero.
  EXPECT_FALSE(enter_module(0, 0, std::string(host_input_size, 'A'), result, reason));
  // Only one module is loaded, under number 0.
  EXPECT_FALSE(enter_module(0, 1, "IV=YES", result, reason));
  // The longest line the input buffer holds goes through whole.
  const entry_result longest = enter("KG=LONG " + std::string(host_input_size - 9, 'x'));
  // "KG=LONG " takes 8 characters and the filling host_input_size - 9, which makes host_input_size
  // - 1 in all. The key shows that the entry at the front of the line was still carried out.
  EXPECT_EQ(fetch("ANN").keys, std::vector<std::string>{"LONG"});
  EXPECT_EQ(longest.returned, 0);
}

struct unusable_message_file {
  const char* input;                                // what is wrong with qelvo.mcv
  // A plain function pointer, so the lambdas in the rows must not capture anything; each gets the
  // path of the file it is to spoil.
  void (*make)(const std::filesystem::path& mcv);  // from a good file
  const char* notice;                               // what the operator is told
};

// The module runs without its texts: no log, no farewell, and the user is logged off.
TEST_F(HostWithQelvo, AnUnusableMessageFileIsToldAndTheModuleStillRuns) {
  const unusable_message_file rows[] = {
      {"missing", [](const std::filesystem::path& mcv) { std::filesystem::remove(mcv); },
       "message file qelvo.mcv: file not found"},
      {"header claims 65,535 options, the first record cut short",
       [](const std::filesystem::path& mcv) {
         mcv_contents one;
         one.languages = {"English/ANSI"};
         one.options = {{"LOGON", {std::string("YES")}}};
         std::string bytes = mcv_encode(one);
         // Dropping the last byte cuts the only record short. It has to happen before byte 10 is
         // set from the size, so that the header carries the shortened length.
         bytes.pop_back();
         // Two bytes of FF make the 65535 options that the notice reports, while the file holds
         // not even one whole option.
         bytes[8] = bytes[9] = '\xFF';
         bytes[10] = static_cast<char>(bytes.size());
         testing_support::write_file(mcv, bytes);
       },
       "message file qelvo.mcv: damaged (the header counts 65535 options, more than the file holds); "
       "run kalmex qelvo to compile it again"},
      {"unreadable",
       [](const std::filesystem::path& mcv) {
         std::filesystem::remove(mcv);
         std::filesystem::create_symlink("/proc/self/mem", mcv);  // reading at 0 is an I/O error
       },
       "message file qelvo.mcv: cannot be read (Input/output error)"},
  };
  testing_support::for_each_row(rows, [&](const unusable_message_file& row) {
    // Each row gets a folder and a host of its own, so the operator log holds the notices of that
    // row alone.
    testing_support::temp_dir other;
    make_host_folder(other.path());
    row.make(other / "qelvo.mcv");
    ASSERT_TRUE(host_start(other.path().string(), nullptr, 1, reason)) << reason;
    ASSERT_EQ(the_host.modules.size(), 1u);
    ASSERT_TRUE(user_logon(0, "ANN", reason));
    const entry_result result = enter("KG=RED BYE=YES ");
    EXPECT_TRUE(result.logged_off);
    EXPECT_EQ(result.seen, "");
    host_stop();
    // The log is switched on by option 1, and without a usable message file that option does not
    // say yes.
    EXPECT_FALSE(std::filesystem::exists(other / host_testing::action_log));
    // The file is complained about once, at its first use, and then the one text the user would
    // have seen. The entry has no BM, so farewell 0 is wanted, which is option 3.
    EXPECT_EQ(file_lines(other / "OPERATOR.LOG"),
              (std::vector<std::string>{std::string(stamp) + " " + row.notice,
                                        std::string(stamp) + " message text missing: qelvo.mcv option 3"}));
  });
}

// QELVO.MDF is read twice: by the module for its name, then by the host as a definition.
TEST_F(HostWithQelvo, StartFilesThatCannotBeReadAreToldAndTheRestRuns) {
  // German is configured so that finding English/ANSI later proves the default was used and not
  // the file's first line.
  make_host_folder(folder.path(), true, "Deutsch/ANSI");
  // The good definition moves to another name, so the host can still load the module from A.MDF
  // while QELVO.MDF becomes unreadable.
  std::filesystem::rename(folder / "QELVO.MDF", folder / "A.MDF");
  for (const char* name : {"NUVARO.CFG", "QELVO.MDF"}) {
    std::filesystem::remove(folder / name);
    std::filesystem::create_symlink("/proc/self/mem", folder / name);  // reading at 0 is an I/O error
  }
  start();
  EXPECT_EQ(the_host.language, "English/ANSI");
  ASSERT_EQ(the_host.modules.size(), 1u);
  // The module takes its name from QELVO.MDF and not from the definition it was loaded by, so it
  // registers with an empty one and still runs.
  EXPECT_STREQ(the_host.modules[0].record->name, "");
  const std::string unreadable = std::string(stamp) + " module definition QELVO.MDF: cannot be read (Input/output error)";
  EXPECT_EQ(notices(), (std::vector<std::string>{std::string(stamp) +
                                                     " host configuration NUVARO.CFG: cannot be read (Input/output "
                                                     "error); English/ANSI is used",
                                                 unreadable, unreadable}));
}

struct broken_definition {
  const char* input;   // the .MDF's text
  const char* notice;  // what the operator is told
};

TEST_F(HostWithQelvo, ModulesThatCannotLoadAreToldAndLeftOut) {
  // The rows fail at different steps of loading: the definition's lines, finding the library in
  // the folder, loading it, finding the init entry, and registering. NUVARO.CFG is found but is no
  // shared library; _MR_HANGUP can be called but registers nothing.
  const broken_definition rows[] = {
      {"Module Name: X\r\nInit Entry: _INIT__MOTREL\r\n", "module definition lacks Library: or Init Entry:: X.MDF"},
      {"Library: NONE.SO\r\nInit Entry: _INIT__MOTREL\r\n", "module library not in the host folder: NONE.SO"},
      {"Library: ../LIBQELVO.SO\r\nInit Entry: _INIT__MOTREL\r\n", "module library not in the host folder: ../LIBQELVO.SO"},
      {"Library: libqelvo.so\r\nInit Entry: _MR_NOPE\r\n", "module init entry not found: libqelvo.so _MR_NOPE"},
      {"Library: NUVARO.CFG\r\nInit Entry: _INIT__MOTREL\r\n", "module library cannot be loaded"},
      {"Library: libqelvo.so\r\nInit Entry: _MR_HANGUP\r\n", "module did not register: X.MDF"},
  };
  testing_support::for_each_row(rows, [&](const broken_definition& row) {
    testing_support::temp_dir other;
    make_host_folder(other.path());
    // With the good definition still there, the module would load from it and the list would not
    // be empty.
    std::filesystem::remove(other / "QELVO.MDF");
    testing_support::write_file(other / "X.MDF", row.input);
    // A module that fails to load does not keep the host from starting.
    ASSERT_TRUE(host_start(other.path().string(), nullptr, 1, reason));
    EXPECT_TRUE(the_host.modules.empty());
    host_stop();
    const std::vector<std::string> told = file_lines(other / "OPERATOR.LOG");
    ASSERT_FALSE(told.empty());
    // Skips the 17 characters of the time and one blank. Only the length of the expected text is
    // compared, because the notice for a failed load goes on after it.
    EXPECT_EQ(told[0].substr(18, std::string(row.notice).size()), row.notice);
  });
}

}  // namespace

namespace {

// The module's notice reaches the operator twice: in the operator log and on the console.
TEST_F(HostWithQelvo, ALogThatCannotBeOpenedIsToldOnceOnLogAndConsole) {
  make_host_folder(folder.path());
  mcv_contents messages = host_testing::qelvo_messages(true);
  // Index 1 is option 2, the log's name. The folder MISSING is never made, so the file cannot be
  // created in it.
  messages.options[1].texts[0] = "MISSING/QELVO.LOG";
  testing_support::write_file(folder / "qelvo.mcv", mcv_encode(messages));
  std::FILE* console = std::tmpfile();
  ASSERT_TRUE(host_start(folder.path().string(), console, 1, reason)) << reason;
  ASSERT_TRUE(user_logon(0, "ANN", reason));
  enter("KG=RED");
  // The second entry would log as well; the single notice below shows that the failure is not told
  // again, and both keys show that it does not stop the entries.
  enter("KG=BLUE");
  EXPECT_EQ(fetch("ANN").keys, (std::vector<std::string>{"BLUE", "RED"}));
  const std::string told = "12/22/26 10:20:30 VERIVA could not open log file: MISSING/QELVO.LOG";
  EXPECT_EQ(notices(), std::vector<std::string>{told});
  // A stream that was written to must be repositioned before it is read.
  std::rewind(console);
  char shown[200] = {};
  std::fread(shown, 1, sizeof shown - 1, console);
  EXPECT_EQ(std::string(shown), "notice: " + told + "\n");
  // The host still holds the console stream, so it is stopped before the stream is closed.
  host_stop();
  std::fclose(console);
}

}  // namespace

namespace {

// What a command printed and whether it worked.
struct command_run {
  bool worked;
  std::string out;
};

// run_command prints to a stream, so its output goes through a temporary file and is read back
// from the start. The character is kept in an int because EOF lies outside the range of a byte.
command_run run(const std::string& line) {
  std::FILE* out = std::tmpfile();
  const bool worked = run_command(line, out);
  std::rewind(out);
  std::string text;
  for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);
  return {worked, text};
}

// A disk that goes bad under a running host: the account is not shown as what
// was read before the damage, nor an entry's changes made up from it.
TEST_F(HostWithQelvo, AnAccountThatCannotBeReadIsAFailedCommand) {
  make_host_folder(folder.path());
  const std::string database = (folder / account_database_name).string();
  // Filled before the host starts, through a store that is closed again. The 6000 keys push ANN's
  // data past the point where the damage begins.
  ASSERT_TRUE(host_testing::fill_accounts(database, true));
  start();
  // The logon has to come before the damage, as it reads the account.
  ASSERT_TRUE(user_logon(0, "ANN", reason)) << reason;
  // Pages the host read at logon would otherwise still be in its cache.
  sqlite3_exec(the_host.accounts.database, "PRAGMA cache_size=1", nullptr, nullptr, nullptr);
  host_testing::damage_accounts(database);
  const command_run entered = run("enter 0 KG=RED");
  EXPECT_FALSE(entered.worked);
  // The module itself ran and returned 0; the command fails afterwards, when the account is read
  // back to show what the entry changed.
  EXPECT_EQ(entered.out,
            "Account Actions returned 0\n"
            "the user saw nothing\n"
            "error: the account cannot be read (database disk image is malformed)\n");
  const command_run shown = run("account ANN");
  EXPECT_FALSE(shown.worked);
  EXPECT_EQ(shown.out, "error: account ANN cannot be read (database disk image is malformed)\n");
}

}  // namespace

namespace {

// The module takes no notice of what a host operation returns: a change the
// database refused is told to the operator, or it would pass for made.
TEST_F(HostWithQelvo, AChangeTheDatabaseRefusesIsTold) {
  make_host_folder(folder.path());
  start();
  ASSERT_TRUE(user_logon(0, "ANN", reason)) << reason;
  // SQLite now refuses every write on this connection while reads still work, so the entry itself
  // runs as usual.
  sqlite3_exec(the_host.accounts.database, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
  enter("IV=YES SC=GOLD KG=RED PC=5");
  const std::string refused = " (attempt to write a readonly database)";
  // One notice for each refused change, in the order of the entry, and the flags from IV=YES last.
  // The entry has no PT, so the posting's last argument is 0.
  EXPECT_EQ(notices(), (std::vector<std::string>{
                           stamp + std::string(" account database: host_change_class(ANN, 1, GOLD, 0, 0) failed") + refused,
                           stamp + std::string(" account database: host_give_key(ANN, RED) failed") + refused,
                           stamp + std::string(" account database: host_post_credits(ANN, 5, 0) failed") + refused,
                           stamp + std::string(" account database: the flags of ANN are not stored") + refused,
                       }));
  sqlite3_exec(the_host.accounts.database, "PRAGMA query_only=0", nullptr, nullptr, nullptr);
  // The refused change left the class the account was created with.
  EXPECT_EQ(fetch("ANN").class_name, new_account_class);
}

}  // namespace
